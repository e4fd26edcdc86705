#pragma once

#include <QString>
#include <QStringList>

// The folders the game's translations (pipstack_LANG.qm) are looked for in, the
// first that holds one wins: translations/ beside the executable (the build
// tree), then the installed data folder, seen from the executable and under the
// build's prefix.
QStringList TranslationFolders();

// The system's languages, the preferred first; only "C" in the C locale, which,
// as with gettext, LANGUAGE does not override.
QStringList PlayerLanguages();

// Installs on the application the game's translation and Qt's own (qtbase_LANG.qm)
// for the first of Languages that is English or has a translation of the game's.
// English, the texts' own language, and the C locale read no file at all; a
// language without a translation gives way to the next, and none to English.
// Returns the language loaded ("de"), empty when none was.
QString InstallTranslations(const QStringList& Languages = PlayerLanguages(),
                            const QStringList& Folders = TranslationFolders());
