#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Installed, the translator lives as long as the application. Returns its
// language, empty where the file is not there.
QString Install(const QString& Name, const QString& Folder)
{
    auto Translator = std::make_unique<QTranslator>();
    if (!Translator->load(Name, Folder)) return {};
    const QString Language = Translator->language();
    Translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(Translator.release());
    return Language.isEmpty() ? Name : Language;
}

} // namespace

QStringList PlayerLanguages()
{
    const QLocale System = QLocale::system();
    if (System.language() == QLocale::C) return {QStringLiteral("C")};
    return System.uiLanguages();
}

QStringList TranslationFolders()
{
    const QDir Executable(QCoreApplication::applicationDirPath());
    QStringList Folders{Executable.filePath(QStringLiteral("translations"))};
    for (const QString& Data :
         {QStringLiteral(PIPSTACK_DATA_RELATIVE_DIR), QStringLiteral(PIPSTACK_DATA_DIR)}) {
        const QString Folder =
            QDir::cleanPath(Executable.absoluteFilePath(Data + QStringLiteral("/translations")));
        if (!Folders.contains(Folder)) Folders << Folder;
    }
    return Folders;
}

QString InstallTranslations(const QStringList& Languages, const QStringList& Folders)
{
    for (const QString& Language : Languages) {
        const QLocale Locale(Language);
        if (Locale.language() == QLocale::English || Locale.language() == QLocale::C) return {};
        // "de_DE" falls back to "de" within the load.
        const QString Name = Locale.name();
        for (const QString& Folder : Folders) {
            const QString Loaded = Install(QStringLiteral("pipstack_") + Name, Folder);
            if (Loaded.isEmpty()) continue;
            // Qt's dialogs and context menus speak the same language; without
            // its file they stay English, as the game does not need them.
            Install(QStringLiteral("qtbase_") + Name,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return Loaded;
        }
    }
    return {};
}
