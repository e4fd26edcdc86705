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
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(Name, Folder)) return {};
    const QString language = translator->language();
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator.release());
    return language.isEmpty() ? Name : language;
}

} // namespace

QStringList PlayerLanguages()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return {QStringLiteral("C")};
    return system.uiLanguages();
}

QStringList TranslationFolders()
{
    const QDir executable(QCoreApplication::applicationDirPath());
    QStringList folders{executable.filePath(QStringLiteral("translations"))};
    for (const QString& data :
         {QStringLiteral(PIPSTACK_DATA_RELATIVE_DIR), QStringLiteral(PIPSTACK_DATA_DIR)}) {
        const QString folder =
            QDir::cleanPath(executable.absoluteFilePath(data + QStringLiteral("/translations")));
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

QString InstallTranslations(const QStringList& Languages, const QStringList& Folders)
{
    for (const QString& language : Languages) {
        const QLocale locale(language);
        if (locale.language() == QLocale::English || locale.language() == QLocale::C) return {};
        // "de_DE" falls back to "de" within the load.
        const QString name = locale.name();
        for (const QString& folder : Folders) {
            const QString loaded = Install(QStringLiteral("pipstack_") + name, folder);
            if (loaded.isEmpty()) continue;
            // Qt's dialogs and context menus speak the same language; without
            // its file they stay English, as the game does not need them.
            Install(QStringLiteral("qtbase_") + name,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return loaded;
        }
    }
    return {};
}
