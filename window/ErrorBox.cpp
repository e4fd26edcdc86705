#include "ErrorBox.h"

#include <QMessageBox>

namespace {

TErrorBoxHandler& Handler()
{
    static TErrorBoxHandler handler;
    return handler;
}

} // namespace

QString ErrorBoxText(const QString& Text)
{
    if (!Text.isEmpty() && Text.back() > QLatin1Char('.')) return Text + QLatin1Char('.');
    return Text;
}

void ShowErrorBox(const QString& Text, QWidget* Parent)
{
    const QString text = ErrorBoxText(Text);
    if (Handler()) {
        Handler()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ErrorBoxCaption, text, QMessageBox::Ok, Parent);
    // Modal to the window it reports on only: the help viewer stays usable.
    box.setWindowModality(Parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

void ShowErrorBox(const std::exception& Error, QWidget* Parent)
{
    ShowErrorBox(QString::fromUtf8(Error.what()), Parent);
}

TErrorBoxHandler SetErrorBoxHandler(TErrorBoxHandler Handler)
{
    TErrorBoxHandler previous = std::move(::Handler());
    ::Handler() = std::move(Handler);
    return previous;
}

bool RunHandler(QWidget* Parent, const std::function<void()>& Handler)
{
    try {
        Handler();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(error, Parent);
        return false;
    }
}
