#pragma once

class QPoint;
class QRect;
class QWidget;

// Places a dialog, before it is shown, centred on its owner's screen by its
// whole window, frame included. Where the screen is too small for it, Keep
// (in client coordinates: the control that closes the dialog) stays on it.
void CentreOnScreen(QWidget& Dialog, const QRect& Keep);

// Places a window of its own (the help viewer), before it is first shown,
// with its outer top-left Offset inside its owner's, as the X server has the
// owner where the window manager reports no decoration.
void PlaceInside(QWidget& Window, const QWidget& Owner, QPoint Offset);
