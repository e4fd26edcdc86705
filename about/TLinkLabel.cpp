#include "TLinkLabel.h"

#include <QMouseEvent>

void TLinkLabel::mousePressEvent(QMouseEvent* Event)
{
    Pressed = Event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(Event);
}

// A click is a press and a release both on the label, as a button's is.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    const bool click = Pressed && Event->button() == Qt::LeftButton &&
                       rect().contains(Event->position().toPoint());
    Pressed = false;
    QLabel::mouseReleaseEvent(Event);
    if (click) emit Clicked();
}
