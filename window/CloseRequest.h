#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

class QWidget;

// Whether the window system asked to close a window while this watch lived.
// Qt drops such a request while a modal dialog blocks the window; on X11 it is
// read here from the connection before Qt drops it. Elsewhere nothing is seen.
class TCloseRequestWatch : public QAbstractNativeEventFilter {
  public:
    // Watches Owner's window; a null Owner watches nothing.
    explicit TCloseRequestWatch(QWidget* Owner);
    ~TCloseRequestWatch() override;
    TCloseRequestWatch(const TCloseRequestWatch&) = delete;
    TCloseRequestWatch& operator=(const TCloseRequestWatch&) = delete;

    bool Requested() const { return Seen; }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

  private:
    QPointer<QWidget> Window;
    unsigned Protocols = 0;
    unsigned DeleteWindow = 0;
    bool Installed = false;
    bool Seen = false;
};
