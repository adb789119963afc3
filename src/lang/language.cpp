/*
 * Keeps the language in use with its one installed translator, and turns codes, locales and
 * command line options into a Lang. Install() removes the old translator before trying the new
 * one, so a failed load ends in Chinese, the source text. English() has a translator of its own
 * that is not installed, and so works under either language.
 */
#include "lang/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace Language {
namespace {

// Lends tr() with the context "Language" to the free functions here.
struct T
{
    Q_DECLARE_TR_FUNCTIONS(Language)
};

Lang g_current = Lang::Chinese;
QTranslator *g_translator = nullptr;

} // namespace

std::optional<Lang> FromCode(const QString &code)
{
    if (code == QLatin1String("zh")) return Lang::Chinese;
    if (code == QLatin1String("en")) return Lang::English;
    return std::nullopt;
}

QString Code(Lang lang)
{
    return lang == Lang::English ? QStringLiteral("en") : QStringLiteral("zh");
}

Lang FromLocale(const QLocale &locale)
{
    const QLocale::Language l = locale.language();
    return (l == QLocale::Chinese || l == QLocale::C || l == QLocale::AnyLanguage) ? Lang::Chinese
                                                                                   : Lang::English;
}

std::optional<Lang> TakeOption(QStringList &args, QString &error)
{
    std::optional<Lang> chosen;
    // Starts after the program name. `i` moves only past arguments that stay: once "--lang en" is
    // removed at 1, the next argument stands at 1.
    for (qsizetype i = 1; i < args.size();) {
        const QString arg = args.at(i);
        QString value;
        qsizetype taken = 1;
        if (arg == QLatin1String("--lang")) {
            if (i + 1 >= args.size()) {
                error = T::tr("选项 \"%1\" 缺少参数").arg(arg);
                args.remove(i);
                continue;
            }
            value = args.at(i + 1);
            taken = 2;
        } else if (arg.startsWith(QLatin1String("--lang="))) {
            value = arg.mid(7);
        } else {
            ++i;
            continue;
        }
        args.remove(i, taken);
        const std::optional<Lang> lang = FromCode(value);
        if (lang)
            chosen = lang;
        else
            error = T::tr("无法识别的语言 \"%1\"，应为 zh 或 en").arg(value);
    }
    // A bad code does not undo an earlier good one, and a later good one does not clear `error`.
    return chosen;
}

Lang Current()
{
    return g_current;
}

namespace {

bool loadEnglish(QTranslator &translator)
{
    return translator.load(QStringLiteral(":/i18n/kv7310_en.qm"));
}

} // namespace

bool Install(Lang lang)
{
    if (!QCoreApplication::instance()) return false;
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
        g_translator = nullptr;
    }
    g_current = Lang::Chinese;
    if (lang == Lang::Chinese) return true;
    auto translator = std::make_unique<QTranslator>();
    // Ownership passes to g_translator only after both steps succeed; until then the unique_ptr
    // frees the translator on return.
    if (!loadEnglish(*translator) || !QCoreApplication::installTranslator(translator.get())) return false;
    g_translator = translator.release();
    g_current = lang;
    return true;
}

QString English(const char *context, const char *source)
{
    static QTranslator translator;
    // Loaded once, on first use; a failed load is not tried again.
    static const bool loaded = loadEnglish(translator);
    return loaded ? translator.translate(context, source) : QString();
}

} // namespace Language
