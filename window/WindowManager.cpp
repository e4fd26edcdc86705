#include "WindowManager.h"

#include "KWinDecoration.h"
#include "Xcb.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace {

xcb_window_t CheckWindow(xcb_connection_t* Connection, xcb_window_t Of, xcb_atom_t Check)
{
    uint8_t format = 0;
    const QByteArray bytes = PropertyBytes(Connection, Of, Check, XCB_ATOM_WINDOW, format);
    if (format != 32 || bytes.size() < 4) return XCB_WINDOW_NONE;
    return *reinterpret_cast<const uint32_t*>(bytes.constData());
}

} // namespace

bool TWindowManager::HonoursLimitsWhenMaximised() const
{
    // Seen so: openbox keeps the limits; mutter, metacity, xfwm4 and fluxbox
    // make a maximised window as large as the screen. Any other is taken to
    // do so too, where the normal state at the top-left is safe.
    return Running && Name == QLatin1String("Openbox");
}

bool TWindowManager::AnswersDecorationRequest() const
{
    // fluxbox offers the request and never answers it; KWin 5.27 neither
    // offers nor answers it.
    static const QStringList answering{QStringLiteral("Openbox"), QStringLiteral("Metacity"),
                                       QStringLiteral("Mutter"), QStringLiteral("GNOME Shell"),
                                       QStringLiteral("Xfwm4")};
    return Running && Supported.contains(QLatin1String("_NET_REQUEST_FRAME_EXTENTS")) &&
           (answering.contains(Name) || Name.startsWith(QLatin1String("Mutter")));
}

bool TWindowManager::RefusesMaximisePastLimits() const
{
    return Running && Name == QLatin1String("Xfwm4");
}

bool TWindowManager::MaximisesPastLimits() const
{
    static const QStringList known{QStringLiteral("Metacity"), QStringLiteral("Mutter"),
                                   QStringLiteral("GNOME Shell"), QStringLiteral("Fluxbox")};
    return Running && (known.contains(Name) || Name.startsWith(QLatin1String("Mutter")));
}

bool TWindowManager::MaximisesWithoutState() const
{
    return Running && Name == QLatin1String("Weston WM");
}

bool TWindowManager::ReportsDecoration() const
{
    return Running && Supported.contains(QLatin1String("_NET_FRAME_EXTENTS"));
}

QMargins TWindowManager::DecorationUntilReported() const
{
    // Under KWin Breeze's where it can be known, else Breeze's without side
    // borders under the highest title bar likely; elsewhere fluxbox's
    // default theme exactly.
    if (Running && Name == QLatin1String("KWin"))
        return KWinDecoration().value_or(QMargins(0, 48, 0, 0));
    return QMargins(1, 20, 1, 4);
}

TWindowManager CurrentWindowManager()
{
    TWindowManager manager;
    xcb_connection_t* connection = X11Connection();
    if (!connection) return manager;
    const xcb_window_t root = X11Root();
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t wm = CheckWindow(connection, root, check);
    // A window manager that has ended leaves the root's property behind: its
    // window, gone or not its own, no longer names itself.
    if (wm == XCB_WINDOW_NONE || CheckWindow(connection, wm, check) != wm) return manager;
    manager.Running = true;
    uint8_t format = 0;
    manager.Name = QString::fromUtf8(PropertyBytes(connection, wm, Atom(connection, "_NET_WM_NAME"),
                                                   Atom(connection, "UTF8_STRING"), format));
    const QByteArray supported =
        PropertyBytes(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, format);
    if (format == 32) {
        const auto* atoms = reinterpret_cast<const uint32_t*>(supported.constData());
        const QList<uint32_t> offered(atoms, atoms + supported.size() / 4);
        for (const char* name : {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"})
            if (offered.contains(Atom(connection, name))) manager.Supported << QLatin1String(name);
    }
    return manager;
}

bool XServerIsXWayland()
{
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    static const bool xwayland = [connection] {
        const char name[] = "XWAYLAND";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        if (present) return true;
        // Older XWayland servers offer no extension, but name their screens XWAYLAND0, ...
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->name().startsWith(QLatin1String("XWAYLAND"), Qt::CaseInsensitive);
    }();
    return xwayland;
}
