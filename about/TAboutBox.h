#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TBevelPanel;
class TDesktopServices;
class TLinkLabel;

// The About box: product name, version, copyright and the two links.
class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    static constexpr QSize ClientSize{329, 192};

    TAboutBox(TDesktopServices& Desktop, QWidget* Owner);
    // A box whose parts are built only when it is first shown, for the hidden
    // box of start-up, which the first frame must not wait for.
    struct TBuiltWhenShown {};
    TAboutBox(TDesktopServices& Desktop, QWidget* Owner, TBuiltWhenShown);

    void setVisible(bool Visible) override;

  protected:
    void keyPressEvent(QKeyEvent* Event) override;

  private:
    void BuildParts();
    void CentreOnScreen();
    void MailClick();
    void HomePageClick();

    // Each part is also named after its field, for whoever drives the box from outside.
    TBevelPanel* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Email = nullptr;
    TLinkLabel* Mail = nullptr;
    TLinkLabel* HomePage = nullptr;
    QPushButton* OKButton = nullptr;
    TDesktopServices& Desktop;
};

// The About command: a new box, shown modally, destroyed when it closes.
void ShowAbout(TDesktopServices& Desktop, QWidget* Owner);
