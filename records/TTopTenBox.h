#pragma once

#include "TCanvas.h"
#include "TPlayerList.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class TDesktopServices;
class TNameLimit;

// The rank the result just won has taken in the dialog last created, 0 when
// it took none, and the name it is stored under.
extern int NewRank;
extern std::string NewName;

// The table of the ten best on navy under a coloured title; right after a
// win it offers the result its place and takes the winner's name.
class TTopTenBox : public QDialog {
    Q_OBJECT
  public:
    static constexpr QSize ClientSize{257, 311};

    // Runs FormCreate, so creating an instance loads the table (and writes
    // the file of defaults when there is none); errors go to the error box.
    TTopTenBox(TDesktopServices& Desktop, QWidget* Parent);

    // What the dialog shows, read-only: tests look, players act.
    struct TState {
        const QLineEdit& Name;
        const QLabel& CloseButton;
        const TPlayerList& PlayerList;
        // The client area beneath the name box, pixel for pixel.
        const TCanvas& Canvas;
    };
    TState State() const;

    void setVisible(bool Visible) override;

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    QLineEdit* Name = nullptr;
    QLabel* CloseButton = nullptr;
    TPlayerList PlayerList;
    TCanvas Canvas;

    void FormCreate();
    // Redraws the title and every row over what they showed before.
    void FormPaint();
    void NameKeyPress(QChar Key);
    void CloseButtonClick();
    // What a screen reader says once Enter has stored the name.
    QString SavedWords() const;

    // Sets the text of Name, which may be longer than the 13 characters that can be typed.
    void SetNameText(const QString& Text);

    TDesktopServices& Desktop;
    TNameLimit* NameLimit = nullptr;
    // The table was read whole under the file's lock, not as it could be
    // read while another program held the lock.
    bool ReadWhole = false;
};

// At start-up the table is loaded as a new dialog would load it, so that a
// missing file is written with its defaults, and a bad one reported, before
// the game opens.
void LoadRecordsAtStartUp(TDesktopServices& Desktop, QWidget* Owner);

// Creates a fresh dialog, shows it modally and destroys it. A request to close
// Owner's window while the dialog is up is honoured once it has closed.
void ShowRecords(TDesktopServices& Desktop, QWidget* Owner);
