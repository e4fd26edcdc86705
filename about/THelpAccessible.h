#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// The help viewer on the accessibility bus: read as Qt reads any window,
// with a status bar that says what following a link showed.
void InstallHelpAccessible();

// Says Words from the viewer: a screen reader speaks them whatever has the focus.
void SayInHelpNow(QWidget& Viewer, const QString& Words);
inline void SayInHelp(QWidget& Viewer, const QString& Words)
{
    if (QAccessible::isActive()) SayInHelpNow(Viewer, Words);
}
