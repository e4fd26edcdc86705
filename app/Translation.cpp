#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Loaded and installed, the translator lives as long as the application.
bool Install(QTranslator* Translator, const QString& Name, const QString& Folder)
{
    if (!Translator->load(Name, Folder)) return false;
    QCoreApplication::installTranslator(Translator);
    return true;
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
        auto Game = std::make_unique<QTranslator>(QCoreApplication::instance());
        for (const QString& Folder : Folders) {
            if (!Install(Game.get(), QStringLiteral("pipstack_") + Name, Folder)) continue;
            const QString Loaded = Game.release()->language();
            // Qt's dialogs and context menus speak the same language; without
            // its file they stay English, as the game does not need them.
            auto Qt = std::make_unique<QTranslator>(QCoreApplication::instance());
            if (Install(Qt.get(), QStringLiteral("qtbase_") + Name,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                Qt.release();
            return Loaded;
        }
    }
    return {};
}
