#include "KWinDecoration.h"

#include "WindowManager.h"
#include "Xcb.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A key of a KDE settings file: the user's own file first, then the system's.
QString KdeSetting(const QString& File, const QString& Group, const QString& Key,
                   const QString& Default = QString())
{
    const QString header = QLatin1Char('[') + Group + QLatin1Char(']');
    for (const QString& path :
         QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, File)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        bool inGroup = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inGroup = line == header;
                continue;
            }
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (!inGroup || equals < 0) continue;
            // A key may carry flags, as in "activeFont[$e]".
            QString name = line.left(equals).trimmed();
            if (name.endsWith(QLatin1Char(']')) && name.contains(QLatin1String("[$")))
                name.truncate(name.indexOf(QLatin1String("[$")));
            if (name == Key) return line.mid(equals + 1).trimmed();
        }
    }
    return Default;
}

// A setting stored as one of Choices, by name, or by its place where ByPlace.
int Choice(const QString& Value, const QStringList& Choices, int Default, bool ByPlace)
{
    bool number = false;
    const int place = Value.toInt(&number);
    if (number) return ByPlace && place >= 0 && place < Choices.size() ? place : Default;
    const qsizetype named = Choices.indexOf(Value);
    return named >= 0 ? int(named) : Default;
}

// The resolution KWin lays out its decoration at: Qt 5's font resolution on
// X11 (Xft.dpi where set, else the screen's own), a Wayland compositor's 96.
int KWinDpi()
{
    if (XServerIsXWayland()) return 96;
    xcb_connection_t* connection = X11Connection();
    if (!connection) return 96;
    const xcb_screen_t* screen = X11Screen();
    uint8_t format = 0;
    const QByteArray resources = PropertyBytes(
        connection, screen->root, Atom(connection, "RESOURCE_MANAGER"), XCB_ATOM_STRING, format);
    for (const QByteArray& line : resources.split('\n'))
        if (line.startsWith("Xft.dpi:")) {
            bool valid = false;
            const double dpi = line.mid(8).trimmed().toDouble(&valid);
            if (valid && dpi > 0) return int(std::lround(dpi));
        }
    if (screen->height_in_millimeters == 0) return 96;
    return int(std::lround(25.4 * screen->height_in_pixels / screen->height_in_millimeters));
}

// KWin takes the title font of its platform's theme: in a Plasma session
// Plasma's (kdeglobals, Noto Sans 10 by default), elsewhere Qt's own.
QFont KWinTitleFont()
{
    if (qEnvironmentVariableIsEmpty("KDE_FULL_SESSION"))
        return QFontDatabase::systemFont(QFontDatabase::TitleFont);
    QFont font(QStringLiteral("Noto Sans"), 10);
    const QString set = KdeSetting(QStringLiteral("kdeglobals"), QStringLiteral("WM"),
                                   QStringLiteral("activeFont"));
    if (!set.isEmpty()) font.fromString(set);
    return font;
}

} // namespace

QMargins BreezeDecoration(const QFontMetrics& TitleFont, const TBreezeLook& Look)
{
    // KDecoration's units: the height of an M, made even, and a quarter of it.
    int grid = TitleFont.boundingRect(QLatin1Char('M')).height();
    grid += grid % 2;
    const int small = std::max(2, grid / 4);
    const std::array<int, 5> buttons{grid, grid * 3 / 2, grid * 2, grid * 5 / 2, grid * 7 / 2};
    const int button = buttons.at(std::clamp(Look.ButtonSize, 0, 4));
    // Two small spacings above and below the title, and a line for the
    // active window's outline.
    const int top = std::max(TitleFont.height(), button) + 4 * small + 1;
    static constexpr std::array<int, 9> sideSpacings{0, 0, 1, 2, 3, 4, 5, 6, 10};
    const int border = std::clamp(Look.BorderSize, 0, 8);
    const int side = sideSpacings.at(border) * small;
    const int bottom = border == 0 ? 0 : border <= 2 ? std::max(4, small) : side;
    return QMargins(side, top, side, bottom);
}

std::optional<QMargins> KWinDecoration()
{
    const QString kwinrc = QStringLiteral("kwinrc");
    const QString group = QStringLiteral("org.kde.kdecoration2");
    if (KdeSetting(kwinrc, group, QStringLiteral("library"), QStringLiteral("org.kde.breeze")) !=
            QLatin1String("org.kde.breeze") ||
        KdeSetting(kwinrc, group, QStringLiteral("NoPlugin")) == QLatin1String("true"))
        return std::nullopt;
    const QString breezerc = QStringLiteral("breezerc");
    const QString windeco = QStringLiteral("Windeco");
    if (KdeSetting(breezerc, windeco, QStringLiteral("HideTitleBar")) == QLatin1String("true"))
        return std::nullopt;
    TBreezeLook look;
    look.ButtonSize = Choice(KdeSetting(breezerc, windeco, QStringLiteral("ButtonSize")),
                             {QStringLiteral("ButtonTiny"), QStringLiteral("ButtonSmall"),
                              QStringLiteral("ButtonDefault"), QStringLiteral("ButtonLarge"),
                              QStringLiteral("ButtonVeryLarge")},
                             2, true);
    // By default KWin takes the border size Breeze recommends: none.
    if (KdeSetting(kwinrc, group, QStringLiteral("BorderSizeAuto")) == QLatin1String("false"))
        look.BorderSize = Choice(
            KdeSetting(kwinrc, group, QStringLiteral("BorderSize"), QStringLiteral("Normal")),
            {QStringLiteral("None"), QStringLiteral("NoSides"), QStringLiteral("Tiny"),
             QStringLiteral("Normal"), QStringLiteral("Large"), QStringLiteral("VeryLarge"),
             QStringLiteral("Huge"), QStringLiteral("VeryHuge"), QStringLiteral("Oversized")},
            3, false);
    // Measured at KWin's resolution, whatever the game's own scaling.
    QImage atKWinDpi(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(KWinDpi() / 0.0254));
    atKWinDpi.setDotsPerMeterX(dotsPerMetre);
    atKWinDpi.setDotsPerMeterY(dotsPerMetre);
    return BreezeDecoration(QFontMetrics(KWinTitleFont(), &atKWinDpi), look);
}
