#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// Accessibility on in-process, as the platform's bridge turns it on when a
// screen reader listens; QAccessible::setActive alone tells only observers.
inline bool TurnAccessibilityOn()
{
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform) return false;
    platform->setActive(true);
    return QAccessible::isActive();
}

// What a screen reader receives, in-process: accessibility on, and every
// event the program posts, with the words read from its object at that
// moment, as a screen reader reads them (Qt's events carry no text).
struct TAccessibleEvent {
    QAccessible::Event Type;
    QAccessible::Role Role;
    QString Name;
    QString Description;
    // The object itself; read it only while it lives.
    QAccessibleInterface* Object;
};

class TAccessibleWatch {
  public:
    TAccessibleWatch()
    {
        TurnAccessibilityOn();
        Current() = this;
        QAccessible::installUpdateHandler(&TAccessibleWatch::Record);
    }
    ~TAccessibleWatch()
    {
        QAccessible::installUpdateHandler(nullptr);
        Current() = nullptr;
    }
    TAccessibleWatch(const TAccessibleWatch&) = delete;
    TAccessibleWatch& operator=(const TAccessibleWatch&) = delete;

    // The words a screen reader speaks whatever has the focus: each
    // notification as it comes into view.
    QStringList Notifications() const
    {
        QStringList words;
        for (const TAccessibleEvent& e : Events)
            if (e.Type == QAccessible::ObjectShow && e.Role == QAccessible::Notification)
                words << e.Name;
        return words;
    }
    // The names of the objects that took the focus, in order.
    QStringList Focused() const
    {
        QStringList names;
        for (const TAccessibleEvent& e : Events)
            if (e.Type == QAccessible::Focus) names << e.Name;
        return names;
    }
    // Every description an event's object carried: a screen reader speaks
    // that of the focused object too.
    QStringList Descriptions() const
    {
        QStringList words;
        for (const TAccessibleEvent& e : Events)
            if (!e.Description.isEmpty()) words << e.Description;
        return words;
    }

    QList<TAccessibleEvent> Events;

  private:
    static TAccessibleWatch*& Current()
    {
        static TAccessibleWatch* watch = nullptr;
        return watch;
    }
    static void Record(QAccessibleEvent* Event)
    {
        QAccessibleInterface* object = Event->accessibleInterface();
        if (!Current() || !object) return;
        Current()->Events.push_back({Event->type(), object->role(), object->text(QAccessible::Name),
                                     object->text(QAccessible::Description), object});
    }
};
