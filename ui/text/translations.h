#pragma once

/// The language the program speaks, Italian of Italy, and Qt's own Italian texts, in Qt Core alone.

#include <QLocale>

namespace rlc {

/// Returns the language the user interface speaks, Italian of Italy, for Qt's own dialogs; numbers never follow it.
QLocale ItalianLocale();

/// Loads Qt's own Italian texts (context menus, standard buttons), so the whole interface speaks Italian; false if missing.
bool InstallItalianQtTranslations();

} // namespace rlc
