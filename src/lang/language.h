#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class QLocale;

// Which language the window and kv7310ctl speak. Chinese is the source text; English comes from
// the translation built into the program.
namespace Language {

enum class Lang { Chinese, English };

// "zh" or "en"; nullopt for anything else.
std::optional<Lang> FromCode(const QString &code);
QString Code(Lang lang);

// Chinese for a Chinese locale and for C/POSIX (no locale chosen), English for any other.
Lang FromLocale(const QLocale &locale);

// Removes --lang CODE / --lang=CODE from `args` (the program name first). The last one wins;
// a code that is not zh or en leaves `error` set (in the locale's language once installed).
std::optional<Lang> TakeOption(QStringList &args, QString &error);

// The language in use once Install() ran; Chinese before.
Lang Current();

// Makes QCoreApplication::translate() speak `lang` (needs the application object). False when
// the English texts could not be loaded; Chinese stays then.
bool Install(Lang lang);

// `source` of `context` in English whatever language is in use (a value typed as the English
// window shows it reads alike under either); empty where no English text is held.
QString English(const char *context, const char *source);

} // namespace Language
