#pragma once

class QDialog;
class QWidget;

// Shows a dialog modally and hands the keyboard back to its owner's window
// when it closes, as the desktop does, also where no window manager runs.
void ShowModal(QDialog& Dialog, QWidget* Owner);
