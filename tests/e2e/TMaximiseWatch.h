#pragma once

#include "TDesktop.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QRgb>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// Watches, on connections of its own, a window's client area and a few of the
// screen's pixels far past the game's largest size, as fast as the X servers
// answer, from its start to its end: what is shown at every moment of a
// Maximise, not only where the window comes to rest. The window lives on the
// X display of ClientEnvironment; the screen is read from the display of
// ScreenEnvironment (the host's, where a nested compositor shows its output).
class TMaximiseWatch {
  public:
    TMaximiseWatch(const QProcessEnvironment& ClientEnvironment, TWindowId Window,
                   const QProcessEnvironment& ScreenEnvironment = {})
        : Client(static_cast<xcb_window_t>(Window))
    {
        ClientConnection = Connect(ClientEnvironment);
        ScreenConnection = ScreenEnvironment.isEmpty() ? nullptr : Connect(ScreenEnvironment);
        if (!ClientConnection || (!ScreenEnvironment.isEmpty() && !ScreenConnection)) return;
        xcb_connection_t* screen = ScreenConnection ? ScreenConnection : ClientConnection;
        Root = xcb_setup_roots_iterator(xcb_get_setup(screen)).data->root;
        // Past its size at rest, the client area is past the limits.
        xcb_get_geometry_reply_t* rest = xcb_get_geometry_reply(
            ClientConnection, xcb_get_geometry(ClientConnection, Client), nullptr);
        if (!rest) return;
        AtRest = QSize(rest->width, rest->height);
        std::free(rest);
        Running = true;
        Watcher = std::thread([this] { Watch(); });
    }
    TMaximiseWatch(const TMaximiseWatch&) = delete;
    TMaximiseWatch& operator=(const TMaximiseWatch&) = delete;
    ~TMaximiseWatch()
    {
        Stop();
        if (ClientConnection) xcb_disconnect(ClientConnection);
        if (ScreenConnection) xcb_disconnect(ScreenConnection);
    }
    bool Started() const { return Watcher.joinable(); }
    void Stop()
    {
        Running = false;
        if (Watcher.joinable()) Watcher.join();
    }
    // The client area has been past its size at rest, and is back at it.
    bool WentPastAndBack() const { return PastSeen && BackSeen; }
    // Right of and below the game's largest size at the top-left, outside it
    // too in the middle of the screen (where KWin puts a maximised window,
    // whole), below any title bar and on an 800 x 600 screen (a nested
    // mutter's): no stand of the window within its limits ever reaches them.
    static constexpr QPoint Probes[] = {{780, 100}, {100, 580}};
    // What Maximise Round showed, for the test's log; read once stopped.
    void Tell(int Round) const
    {
        qInfo("Maximise %d: %d samples, the client area past %dx%d in %d, at most %dx%d", Round,
              Samples, AtRest.width(), AtRest.height(), PastLimitSamples, Largest.width(),
              Largest.height());
    }
    // Why Maximise Round failed, or nothing where no green was seen.
    QString Green(int Round) const
    {
        if (GreenSamples == 0) return {};
        return QStringLiteral("Maximise %1: green at %2,%3 in %4 of %5 samples")
            .arg(Round)
            .arg(FirstGreen.x())
            .arg(FirstGreen.y())
            .arg(GreenSamples)
            .arg(Samples);
    }
    // Read once stopped.
    QSize AtRest;
    int Samples = 0;
    int GreenSamples = 0;
    QPoint FirstGreen;
    int PastLimitSamples = 0;
    QSize Largest;

  private:
    static xcb_connection_t* Connect(const QProcessEnvironment& Environment)
    {
        // libxcb reads the authority file from the environment.
        const QByteArray before = qgetenv("XAUTHORITY");
        const bool had = qEnvironmentVariableIsSet("XAUTHORITY");
        if (Environment.contains(QStringLiteral("XAUTHORITY")))
            qputenv("XAUTHORITY", Environment.value(QStringLiteral("XAUTHORITY")).toLocal8Bit());
        else
            qunsetenv("XAUTHORITY");
        xcb_connection_t* connection =
            xcb_connect(qPrintable(Environment.value(QStringLiteral("DISPLAY"))), nullptr);
        if (had)
            qputenv("XAUTHORITY", before);
        else
            qunsetenv("XAUTHORITY");
        if (!xcb_connection_has_error(connection)) return connection;
        xcb_disconnect(connection);
        return nullptr;
    }

    void Watch()
    {
        const QRgb green = qRgb(0x00, 0x80, 0x00);
        xcb_connection_t* screen = ScreenConnection ? ScreenConnection : ClientConnection;
        while (Running) {
            xcb_get_geometry_reply_t* client = xcb_get_geometry_reply(
                ClientConnection, xcb_get_geometry(ClientConnection, Client), nullptr);
            if (client) {
                const QSize size(client->width, client->height);
                Largest = Largest.expandedTo(size);
                const bool past = size.width() > AtRest.width() || size.height() > AtRest.height();
                if (past) {
                    ++PastLimitSamples;
                    PastSeen = true;
                } else if (PastSeen && size == AtRest) {
                    BackSeen = true;
                }
            }
            std::free(client);
            for (const QPoint& probe : Probes) {
                xcb_get_image_reply_t* image = xcb_get_image_reply(
                    screen,
                    xcb_get_image(screen, XCB_IMAGE_FORMAT_Z_PIXMAP, Root, int16_t(probe.x()),
                                  int16_t(probe.y()), 1, 1, ~0u),
                    nullptr);
                if (image && xcb_get_image_data_length(image) >= 4) {
                    const uint8_t* bytes = xcb_get_image_data(image);
                    const QRgb pixel = qRgb(bytes[2], bytes[1], bytes[0]);
                    if (pixel == green && GreenSamples++ == 0) FirstGreen = probe;
                }
                std::free(image);
            }
            ++Samples;
            // The others' turn between samples.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    xcb_connection_t* ClientConnection = nullptr;
    xcb_connection_t* ScreenConnection = nullptr;
    xcb_window_t Client = 0;
    xcb_window_t Root = 0;
    std::atomic<bool> Running{false};
    std::atomic<bool> PastSeen{false};
    std::atomic<bool> BackSeen{false};
    std::thread Watcher;
};
