#pragma once
#include "lang/language.h"

#include <optional>

// The start-up routine and its flag.
namespace Module1 {

// True from start until the splash window's 15th tick.
inline bool IsStartup = false;

int Main(int argc, char **argv);

// --lang, else the language chosen in 帮助 > 语言, else the locale's. Needs the application object.
Language::Lang StartLanguage(std::optional<Language::Lang> option);

} // namespace Module1
