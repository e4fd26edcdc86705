#include "THelpAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// A part with no widget of its own, at the viewer's top-left, no size.
class TPart : public QAccessibleInterface {
  public:
    explicit TPart(QAccessibleInterface* AParent) : Parent(AParent) {}
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Parent; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {Parent->rect().topLeft(), QSize(0, 0)}; }
    QAccessible::State state() const override { return {}; }

  private:
    QAccessibleInterface* Parent;
};

// What the viewer said last: a screen reader speaks it as it comes into view.
class TSayingPart final : public TPart {
  public:
    using TPart::TPart;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? Words : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }

    QString Words;
};

// A screen reader speaks a message in a status bar without naming its role.
class TStatusBarPart final : public TPart {
  public:
    explicit TStatusBarPart(QAccessibleInterface* AParent)
        : TPart(AParent), Saying(new TSayingPart(this))
    {
        SayingId = QAccessible::registerAccessibleInterface(Saying);
    }
    ~TStatusBarPart() override { QAccessible::deleteAccessibleInterface(SayingId); }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int Index) const override { return Index == 0 ? Saying : nullptr; }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        return Child == Saying ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }

    TSayingPart* const Saying;

  private:
    QAccessible::Id SayingId = 0;
};

// The viewer as Qt reads any window, and its status bar after its widgets.
class THelpViewerAccessible final : public QAccessibleWidget {
  public:
    explicit THelpViewerAccessible(QWidget* Viewer) : QAccessibleWidget(Viewer) {}
    ~THelpViewerAccessible() override
    {
        if (Bar) QAccessible::deleteAccessibleInterface(BarId);
    }

    void Say(const QString& Words)
    {
        StatusBar()->Saying->Words = Words;
        for (const QAccessible::Event kind :
             {QAccessible::NameChanged, QAccessible::ObjectHide, QAccessible::ObjectShow}) {
            QAccessibleEvent event(StatusBar()->Saying, kind);
            QAccessible::updateAccessibility(&event);
        }
    }

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int Index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        return Index == widgets ? StatusBar() : QAccessibleWidget::child(Index);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        if (Child == StatusBar()) return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(Child);
    }

  private:
    TStatusBarPart* StatusBar() const
    {
        if (!Bar) {
            Bar = new TStatusBarPart(const_cast<THelpViewerAccessible*>(this));
            BarId = QAccessible::registerAccessibleInterface(Bar);
        }
        return Bar;
    }

    mutable TStatusBarPart* Bar = nullptr;
    mutable QAccessible::Id BarId = 0;
};

QAccessibleInterface* HelpFactory(const QString& Key, QObject* Object)
{
    if (Key == QLatin1String("THelpViewer"))
        return new THelpViewerAccessible(static_cast<QWidget*>(Object));
    return nullptr;
}

} // namespace

void InstallHelpAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(HelpFactory);
        return true;
    }();
    (void)installed;
}

void SayInHelpNow(QWidget& Viewer, const QString& Words)
{
    if (auto* viewer =
            dynamic_cast<THelpViewerAccessible*>(QAccessible::queryAccessibleInterface(&Viewer)))
        viewer->Say(Words);
}
