/*
 * Blocks in a dialog's own event loop, then reactivates the owner's window.
 */
#include "ShowModal.h"

#include <QDialog>
#include <QWidget>

void ShowModal(QDialog& Dialog, QWidget* Owner)
{
    Dialog.exec();
    // Visibility is tested after closing; a null or hidden owner is skipped.
    if (Owner && Owner->window()->isVisible()) Owner->window()->activateWindow();
}
