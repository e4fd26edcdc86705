/*
 * Fixes in one place where each part of an installed game lies and gives helpers to inspect it.
 * The paths are put together from build-time macros, relative to a prefix that the caller adds.
 * The two free functions report trouble by an empty result rather than by failing a test, so the
 * caller has to check what comes back.
 */
#pragma once

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// The paths of an installed game, relative to its prefix.
namespace Installed {

// The PIPSTACK_ directory macros must expand to quoted literals, as the compiler joins them to the
// text that follows.
inline const QString AppId = QStringLiteral(PIPSTACK_APP_ID);
inline const QString Binary = QStringLiteral(PIPSTACK_BINDIR "/pipstack");
inline const QString HelpFile = QStringLiteral(PIPSTACK_DATADIR "/pipstack/pipstk.hlp");
inline const QString DesktopEntry =
    QStringLiteral(PIPSTACK_DATADIR "/applications/") + AppId + QStringLiteral(".desktop");
inline const QString Metainfo =
    QStringLiteral(PIPSTACK_DATADIR "/metainfo/") + AppId + QStringLiteral(".metainfo.xml");
inline const QString ManPage = QStringLiteral(PIPSTACK_MANDIR "/man6/pipstack.6.gz");
inline const QString Copyright = QStringLiteral(PIPSTACK_DATADIR "/doc/pipstack/copyright");
inline const QString Changelog = QStringLiteral(PIPSTACK_DATADIR "/doc/pipstack/changelog.gz");
inline constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};

inline QString Icon(int Size, const QString& Name = QStringLiteral("pipstack"))
{
    // One arg() fills both %1 places: size 48 gives "48x48/apps/pipstack.png".
    return QStringLiteral(PIPSTACK_DATADIR "/icons/hicolor/%1x%1/apps/%2.png").arg(Size).arg(Name);
}

inline QStringList Files()
{
    QStringList files{Binary, HelpFile, DesktopEntry, Metainfo, ManPage, Copyright, Changelog};
    for (int size : IconSizes)
        files << Icon(size);
    return files;
}

} // namespace Installed

// The keys of a desktop entry's [Desktop Entry] group.
inline QMap<QString, QString> DesktopEntryKeys(const QString& Path)
{
    QMap<QString, QString> keys;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A later group header switches reading off again, so its keys cannot replace those of
            // the main group.
            inGroup = line == QStringLiteral("[Desktop Entry]");
        } else if (inGroup && line.contains(QLatin1Char('=')) && !line.startsWith('#')) {
            // Split at the first equals sign only, as a value may contain more of them.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return keys;
}

// Runs a program to its end; its standard output, or a null string when it
// did not run or failed.
inline QString
Output(const QString& Program, const QStringList& Arguments,
       const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(Program, Arguments);
    // exitCode() means something only after a normal exit, so that is tested first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.isNull() ? QStringLiteral("") : out;
}
