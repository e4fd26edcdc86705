// pipstack-enlarge-icon INPUT SIZE OUTPUT: writes the square picture INPUT
// enlarged to SIZE x SIZE pixels, each pixel repeated into a block, so that
// the desktop's larger icons stay as crisp as the 16-pixel art.
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace {

int Fail(const char* Message, const char* Detail)
{
    std::fprintf(stderr, "pipstack-enlarge-icon: %s %s\n", Message, Detail);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) return Fail("usage:", "INPUT SIZE OUTPUT");
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) return Fail("cannot read", argv[1]);
    const int size = std::atoi(argv[2]);
    if (picture.width() != picture.height() || size <= 0 || size % picture.width() != 0)
        return Fail("size must be a whole multiple of the square input's:", argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(QFileInfo(output).path());
    // Each pixel repeated, never smoothed. Qt rounds the colour of a pixel
    // that is neither opaque nor clear by a step; the window icon has none.
    const QImage enlarged =
        picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!enlarged.save(output, "PNG")) return Fail("cannot write", argv[3]);
    return EXIT_SUCCESS;
}
