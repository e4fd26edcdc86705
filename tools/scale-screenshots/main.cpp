// Draws the zoomed screenshots in docs/: the board's top-left and the step
// display beside a reserve cell, enlarged three times, at 125, 150 and 200 %
// under X11 (Xvfb, QT_SCALE_FACTOR) and under Wayland (weston headless, the
// output scaled to 2 for 200 % and QT_SCALE_FACTOR for the fractional ones),
// each on a desktop of the tests' harness.
// usage: pipstack-scale-screenshots OUT-DIR
#include "Colors.h"
#include "TDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Large enough for the whole window at 200 %.
const QSize Screen(1700, 1200);

// Halves to even, as the pictures in docs/ were first cut.
int Scaled(double Value, double Scale)
{
    return int(std::lrint(Value * Scale));
}

// The top-left of the green client area: the least x and y of its pixels.
QPoint GreenCorner(const QImage& Shot)
{
    QPoint corner(-1, -1);
    const QRgb green = ToRgb(clGreen);
    for (int y = 0; y < Shot.height(); ++y)
        for (int x = 0; x < Shot.width(); ++x)
            if (Shot.pixel(x, y) == green) {
                if (corner.x() < 0 || x < corner.x()) corner.setX(x);
                if (corner.y() < 0) corner.setY(y);
            }
    return corner;
}

// The game's window drawn in full: green shown, and the screen unchanged
// from one screenshot to the next.
QImage Settled(const TDesktop& Desktop)
{
    QImage last;
    QImage settled;
    Desktop.WaitFor([&](const QImage& Shot) {
        const bool same = !Shot.isNull() && Shot == last;
        last = Shot;
        if (same && GreenCorner(Shot).x() >= 0) settled = Shot;
        return !settled.isNull();
    });
    return settled;
}

// The two parts of the picture, one above the other, enlarged three times.
QImage Zoom(const QImage& Shot, double Scale)
{
    const QPoint corner = GreenCorner(Shot);
    const int left = corner.x() + Scaled(3, Scale);
    const QImage top =
        Shot.copy(left, corner.y() + Scaled(10, Scale), Scaled(190, Scale), Scaled(60, Scale));
    const QImage bottom =
        Shot.copy(left, corner.y() + Scaled(288, Scale), Scaled(190, Scale), Scaled(80, Scale));
    QImage both(top.width(), top.height() + bottom.height(), QImage::Format_RGB32);
    QPainter painter(&both);
    painter.drawImage(0, 0, top);
    painter.drawImage(0, top.height(), bottom);
    painter.end();
    return both.scaled(both.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage Shoot(TCompositor Compositor, int OutputScale, double Scale, const QString& Home)
{
    TDesktop desktop(Compositor, Screen, OutputScale);
    if (!desktop.Started()) {
        std::fprintf(stderr, "the desktop did not start: %s\n",
                     qPrintable(desktop.CompositorLog()));
        return {};
    }
    QStringList environment{QStringLiteral("QT_SCALE_FACTOR=") + QString::number(Scale),
                            QStringLiteral("HOME=") + Home};
    if (Compositor != TCompositor::None) environment << QStringLiteral("QT_QPA_PLATFORM=wayland");
    if (!desktop.StartGame(PipstackProgram(), Home, environment)) return {};
    return Settled(desktop);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pipstack-scale-screenshots OUT-DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (const QString missing = TDesktop::MissingProgram(TCompositor::WestonHeadless);
        !missing.isEmpty()) {
        std::fprintf(stderr, "%s is not installed\n", qPrintable(missing));
        return 1;
    }
    const QTemporaryDir home;
    for (const double scale : {1.25, 1.5, 2.0}) {
        const QString name = QString::number(Scaled(100, scale));
        // Weston and Qt scale Wayland outputs by whole numbers only.
        const int output = scale == 2.0 ? 2 : 1;
        const struct {
            QString Desktop;
            QImage Shot;
        } shots[] = {
            {QStringLiteral("x11"), Shoot(TCompositor::None, 1, scale, home.path())},
            {QStringLiteral("wayland"),
             Shoot(TCompositor::WestonHeadless, output, scale / output, home.path())},
        };
        for (const auto& [desktop, shot] : shots) {
            const QString file = out.filePath(QStringLiteral("scale-%1-%2.png").arg(name, desktop));
            if (shot.isNull() || !Zoom(shot, scale).save(file)) {
                std::fprintf(stderr, "no picture for %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
