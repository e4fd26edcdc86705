#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;
class TDesktopServices;

// The caption of the error box: the application's title.
inline const QString ErrorBoxCaption = QStringLiteral("Pipstack");

// The text as the box shows it: with a full stop added when its last
// character's code is above the full stop's.
QString ErrorBoxText(const QString& Text);

// The application's error box: stop icon, OK, the application's title.
void ShowErrorBox(const QString& Text, QWidget* Parent = nullptr);
void ShowErrorBox(const std::exception& Error, QWidget* Parent = nullptr);

// Runs an event handler the way the application reports its errors: an
// error the handler raises ends it and is shown in the desktop's error box.
// Returns whether the handler ran to its end.
bool RunHandler(TDesktopServices& Desktop, QWidget* Parent, const std::function<void()>& Handler);
