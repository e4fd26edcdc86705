#include "TAboutAccessible.h"

#include "TAboutBox.h"
#include "TLinkLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

void Follow(TLinkLabel* Link)
{
    // After the key or the bus call has had its answer: the shell may take a while.
    QTimer::singleShot(0, Link, [Link] { emit Link->Clicked(); });
}

// Enter or Space on a link that has the keyboard follows it, as a click does.
class TLinkKeys : public QObject {
  public:
    explicit TLinkKeys(TLinkLabel* ALink) : QObject(ALink), Link(ALink)
    {
        Link->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
        Follow(Link);
        return true;
    }

  private:
    TLinkLabel* Link;
};

class TLinkAccessible final : public QAccessibleWidget {
  public:
    explicit TLinkAccessible(TLinkLabel* Link) : QAccessibleWidget(Link, QAccessible::Link) {}

    QString text(QAccessible::Text Kind) const override
    {
        const auto* link = static_cast<TLinkLabel*>(widget());
        if (Kind == QAccessible::Name) return link->text();
        if (Kind == QAccessible::Description)
            return link->objectName() == QLatin1String("Mail")
                       ? QStringLiteral("Starts a new mail")
                       : QStringLiteral("Opens the home page");
        return QAccessibleWidget::text(Kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& Action) override
    {
        if (Action == pressAction()) Follow(static_cast<TLinkLabel*>(widget()));
    }
};

class TPictureAccessible final : public QAccessibleWidget {
  public:
    explicit TPictureAccessible(QWidget* Picture) : QAccessibleWidget(Picture, QAccessible::Graphic)
    {
    }
    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? QStringLiteral("Three domino tiles") : QString();
    }
};

// The box itself is read as Qt reads any dialog; its creation is the moment
// an assistive technology first looks at the box, before any key reaches it.
class TAboutBoxAccessible final : public QAccessibleWidget {
  public:
    explicit TAboutBoxAccessible(TAboutBox* Box) : QAccessibleWidget(Box, QAccessible::Dialog)
    {
        // OK keeps the focus the box opens with, so that Enter still closes it;
        // Tab goes on to the links.
        // Anything else that looks at the box changes nothing.
        if (!QAccessible::isActive()) return;
        QWidget* previous = Box->findChild<QPushButton*>();
        for (TLinkLabel* link : Box->findChildren<TLinkLabel*>()) {
            link->setFocusPolicy(Qt::TabFocus);
            new TLinkKeys(link);
            if (previous) QWidget::setTabOrder(previous, link);
            previous = link;
        }
        if (auto* ok = Box->findChild<QPushButton*>()) ok->setFocus();
    }
};

bool InAboutBox(const QObject* Object)
{
    for (const QObject* o = Object; o; o = o->parent())
        if (qobject_cast<const TAboutBox*>(o)) return true;
    return false;
}

QAccessibleInterface* AboutFactory(const QString& Key, QObject* Object)
{
    if (Key == QLatin1String("TAboutBox"))
        return new TAboutBoxAccessible(static_cast<TAboutBox*>(Object));
    if (!InAboutBox(Object)) return nullptr;
    if (Key == QLatin1String("TLinkLabel"))
        return new TLinkAccessible(static_cast<TLinkLabel*>(Object));
    if (Key == QLatin1String("QLabel") && Object->objectName() == QLatin1String("ProgramIcon"))
        return new TPictureAccessible(static_cast<QWidget*>(Object));
    return nullptr;
}

} // namespace

void InstallAboutAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(AboutFactory);
        return true;
    }();
    (void)installed;
}
