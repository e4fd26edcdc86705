#pragma once

class QRect;
class QWidget;

// Places a dialog, before it is shown, centred on its owner's screen by its
// whole window, frame included. Where the screen is too small for it, Keep
// (in client coordinates: the control that closes the dialog) stays on it.
void CentreOnScreen(QWidget& Dialog, const QRect& Keep);
