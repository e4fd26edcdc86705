#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

// Game > Deal by number: shows the number of the deal on the board and takes
// another. A text that names no deal is refused with a word, and the box
// stays, so that nothing changes until a deal is named.
class TDealNumberBox : public QDialog {
    Q_OBJECT
  public:
    static constexpr QSize ClientSize{281, 121};

    // Current is 0 where the board holds no numbered deal.
    TDealNumberBox(std::uint64_t Current, QWidget* Owner);

    // The deal named, once the box is accepted.
    std::uint64_t Number() const { return Chosen; }
    QString Message() const;
    QRect OKRect() const;

    void accept() override;

  private:
    QLabel* Prompt = nullptr;
    QLineEdit* NumberEdit = nullptr;
    QLabel* Note = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    std::uint64_t Chosen = 0;
};

// The number of the deal to play, or 0 when the player cancels.
std::uint64_t AskDealNumber(std::uint64_t Current, QWidget* Owner);
