/*
 * Draws the pictures at one, two and three pixels for one and writes them as PNG files into the
 * folder named on the command line, the window icon also as XPM source. The first file that cannot
 * be written ends the run, leaving the later ones unwritten. The exit code is 2 for wrong
 * arguments, 1 for a failure in the folder, the drawing or the writing, and 0 once everything is
 * saved.
 */
#include "Art.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <exception>
#include <stdexcept>

namespace {

bool Save(const QDir& Folder, const QString& Name, const QImage& Image)
{
    const QString path = Folder.filePath(Name);
    if (Image.save(path, "PNG")) return true;
    QTextStream(stderr) << "pipstack-make-art: cannot write " << path << '\n';
    return false;
}

// The picture as XPM source text, an array the game compiles in and builds
// its image from without an image reader. Every pixel is opaque or clear.
bool SaveSource(const QDir& Folder, const QString& Name, const char* Array, const QImage& Image)
{
    // A colour's place in colours picks its character here, which allows 28 colours. None of these
    // characters needs escaping inside a C string.
    const QString keys = QStringLiteral(".#abcdefghijklmnopqrstuvwxyz");
    QList<QRgb> colours;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            // Clear pixels all become 0, whatever colour they carry, so they share a single entry.
            const QRgb pixel = qAlpha(Image.pixel(x, y)) == 0 ? 0 : Image.pixel(x, y);
            if (qAlpha(pixel) != 0 && qAlpha(pixel) != 255)
                throw std::runtime_error("a partly clear pixel in " + Name.toStdString());
            if (!colours.contains(pixel)) colours.append(pixel);
        }
    if (colours.size() > keys.size())
        throw std::runtime_error("too many colours in " + Name.toStdString());
    // Opened only after the colour checks, so a picture that is refused leaves an existing file
    // untouched.
    QFile file(Folder.filePath(Name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << "pipstack-make-art: cannot write " << file.fileName() << '\n';
        return false;
    }
    QTextStream out(&file);
    out << "/* XPM */\nstatic const char* const " << Array << "[] = {\n";
    // Width, height, number of colours and characters per pixel: the small icon, with clear, white
    // and black, gives "16 16 3 1".
    out << '"' << Image.width() << ' ' << Image.height() << ' ' << colours.size() << " 1\",\n";
    for (int i = 0; i < colours.size(); ++i) {
        const QString colour =
            qAlpha(colours[i]) == 0
                ? QStringLiteral("None")
                : QStringLiteral("#%1").arg(colours[i] & 0xffffff, 6, 16, QLatin1Char('0'));
        out << '"' << keys[i] << " c " << colour << "\",\n";
    }
    for (int y = 0; y < Image.height(); ++y) {
        out << '"';
        for (int x = 0; x < Image.width(); ++x) {
            // The same folding of clear pixels as in the first pass, so that indexOf finds every
            // pixel.
            const QRgb pixel = qAlpha(Image.pixel(x, y)) == 0 ? 0 : Image.pixel(x, y);
            out << keys[colours.indexOf(pixel)];
        }
        out << (y + 1 < Image.height() ? "\",\n" : "\"};\n");
    }
    // The stream buffers its text; without this flush a failed write could go unnoticed by the
    // check below.
    out.flush();
    return file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts need a GUI application, but no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen during construction, so the variable must be set before this; a value
    // already in the environment is kept.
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
        // The chain stops at the first failure, which Save or SaveSource has already reported,
        // except for errors thrown, which the handler below prints.
        const bool saved =
            Save(folder, QStringLiteral("close.png"), DrawClosePicture()) &&
            Save(folder, QStringLiteral("icon16.png"), DrawWindowIcon()) &&
            SaveSource(folder, QStringLiteral("icon16.xpm"), "WindowIconXpm", DrawWindowIcon()) &&
            Save(folder, QStringLiteral("program-icon.png"), DrawProgramIcon()) &&
            Save(folder, QStringLiteral("burst.png"), burst.Pictures) &&
            Save(folder, QStringLiteral("burst-mask.png"), burst.Masks);
        if (!saved) return 1;
        // The same pictures for screens of two and three device pixels to each pixel.
        for (const int scale : {2, 3}) {
            const QString at = QStringLiteral("@%1x.png").arg(scale);
            // Kept in a variable because pictures and masks come from one drawing but go to
            // separate files.
            const TBurstStrips scaled = DrawBurstPictures(scale);
            if (!Save(folder, QStringLiteral("close") + at, DrawClosePicture(scale)) ||
                !Save(folder, QStringLiteral("icon%1.png").arg(16 * scale),
                      DrawWindowIcon(scale)) ||
                !SaveSource(folder, QStringLiteral("icon%1.xpm").arg(16 * scale),
                            scale == 2 ? "WindowIcon32Xpm" : "WindowIcon48Xpm",
                            DrawWindowIcon(scale)) ||
                !Save(folder, QStringLiteral("program-icon") + at, DrawProgramIcon(scale)) ||
                !Save(folder, QStringLiteral("burst") + at, scaled.Pictures) ||
                !Save(folder, QStringLiteral("burst-mask") + at, scaled.Masks))
                return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        QTextStream(stderr) << "pipstack-make-art: " << error.what() << '\n';
        return 1;
    }
}
