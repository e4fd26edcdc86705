#include "Art.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <exception>

namespace {

bool Save(const QDir& Folder, const QString& Name, const QImage& Image)
{
    const QString path = Folder.filePath(Name);
    if (Image.save(path, "PNG")) return true;
    QTextStream(stderr) << "pipstack-make-art: cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts need a GUI application, but no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: pipstack-make-art OUTDIR\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        QTextStream(stderr) << "pipstack-make-art: cannot create " << folder.path() << '\n';
        return 1;
    }

    try {
        const TBurstStrips burst = DrawBurstPictures();
        const bool saved = Save(folder, QStringLiteral("close.png"), DrawClosePicture()) &&
                           Save(folder, QStringLiteral("icon16.png"), DrawWindowIcon()) &&
                           Save(folder, QStringLiteral("program-icon.png"), DrawProgramIcon()) &&
                           Save(folder, QStringLiteral("burst.png"), burst.Pictures) &&
                           Save(folder, QStringLiteral("burst-mask.png"), burst.Masks);
        return saved ? 0 : 1;
    } catch (const std::exception& error) {
        QTextStream(stderr) << "pipstack-make-art: " << error.what() << '\n';
        return 1;
    }
}
