#include "TAboutAccessible.h"

#include "TAboutBox.h"
#include "TLinkLabel.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QTimer>

namespace {

void Follow(TLinkLabel* Link)
{
    // After the bus call has had its answer: the shell may take a while.
    QTimer::singleShot(0, Link, [Link] { emit Link->Clicked(); });
}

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

// The box itself is read as Qt reads any dialog, and described by the
// program's name and version, which a screen reader skips as short labels.
// Tab stays on OK, as without a screen reader: the links are pressed
// through the bus, and no focus lands where nothing shows it.
class TAboutBoxAccessible final : public QAccessibleWidget {
  public:
    explicit TAboutBoxAccessible(TAboutBox* Box) : QAccessibleWidget(Box, QAccessible::Dialog) {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind != QAccessible::Description) return QAccessibleWidget::text(Kind);
        QStringList words;
        for (const char* name : {"ProductName", "Version"})
            if (const auto* label = widget()->findChild<QLabel*>(QLatin1String(name)))
                words << label->text();
        return words.join(QLatin1Char(' '));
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
