#pragma once

// Qt's own texts (message box buttons, the text boxes' context menus) in Simplified Chinese like
// the rest of the tool, whatever the system's language. False when the translation is not
// installed; Qt's English texts stay then.
bool InstallQtTranslation();
