/*
 * Shows errors in a modal message box and lets event handlers report exceptions that way.
 * RunHandler goes through the desktop services object instead of calling ShowErrorBox here
 * directly.
 */
#include "ErrorBox.h"

#include "TDesktopServices.h"

#include <QMessageBox>

QString ErrorBoxText(const QString& Text)
{
    // "Not found" gains a stop; "Not found!" stays, as '!' has a lower code than '.'.
    if (!Text.isEmpty() && Text.back() > QLatin1Char('.')) return Text + QLatin1Char('.');
    return Text;
}

void ShowErrorBox(const QString& Text, QWidget* Parent)
{
    QMessageBox box(QMessageBox::Critical, ErrorBoxCaption, ErrorBoxText(Text), QMessageBox::Ok,
                    Parent);
    // Modal to the window it reports on only: the help viewer stays usable.
    box.setWindowModality(Parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

void ShowErrorBox(const std::exception& Error, QWidget* Parent)
{
    ShowErrorBox(QString::fromUtf8(Error.what()), Parent);
}

bool RunHandler(TDesktopServices& Desktop, QWidget* Parent, const std::function<void()>& Handler)
{
    // Only exceptions derived from std::exception are caught; others pass on to the caller.
    try {
        Handler();
        return true;
    } catch (const std::exception& error) {
        Desktop.ShowErrorBox(QString::fromUtf8(error.what()), Parent);
        return false;
    }
}
