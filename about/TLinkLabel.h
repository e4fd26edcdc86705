#pragma once

#include <QLabel>

// A label that acts as a link: a left click on it emits Clicked.
class TLinkLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void Clicked();

  protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

  private:
    bool Pressed = false;
};
