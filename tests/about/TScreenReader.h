#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPair>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// A screen reader in the test's own process: accessibility on, as a real
// one turns it on, and every event the bus would carry kept for the test.
class TScreenReader {
  public:
    TScreenReader()
    {
        Heard().clear();
        Previous = QAccessible::installUpdateHandler([](QAccessibleEvent* Event) {
            Heard().push_back({Event->type(), Event->object()});
        });
        SetActive(true);
    }
    ~TScreenReader()
    {
        SetActive(false);
        QAccessible::installUpdateHandler(Previous);
    }
    TScreenReader(const TScreenReader&) = delete;
    TScreenReader& operator=(const TScreenReader&) = delete;

    // Whether an event of the kind came for the object.
    static bool Got(QAccessible::Event Kind, const QObject* Object)
    {
        for (const auto& [Type, From] : Heard())
            if (Type == Kind && From == Object) return true;
        return false;
    }
    static void Forget() { Heard().clear(); }

  private:
    // Only the platform's side turns accessibility on; QAccessible::setActive
    // alone tells the observers and leaves isActive() false.
    static void SetActive(bool Active)
    {
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(Active);
    }
    static QList<QPair<QAccessible::Event, const QObject*>>& Heard()
    {
        static QList<QPair<QAccessible::Event, const QObject*>> list;
        return list;
    }
    QAccessible::UpdateHandler Previous = nullptr;
};
