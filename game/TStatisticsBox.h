#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class TBevelPanel;
class TStatisticsFile;
struct TStatistics;

// The player's own figures over every game: a box in the style of About,
// read from the statistics file when it opens, with a Reset that asks first.
class TStatisticsBox : public QDialog {
    Q_OBJECT
  public:
    static constexpr QSize ClientSize{249, 268};

    // Trouble: what went wrong when the last game was counted, said in the box.
    TStatisticsBox(TStatisticsFile& File, const QString& Trouble, QWidget* Owner);

    // The figures as the box reads them out, a line each: for tests and the screen reader.
    QStringList Lines() const;
    // Empty, or what went wrong with the file.
    QString Message() const;
    QRect OKRect() const;

  private:
    void Show(const TStatistics& Figures);
    void ShowError(const QString& Text);
    void ResetClick();

    TStatisticsFile& File;
    TBevelPanel* Panel = nullptr;
    std::array<QLabel*, 8> Names{};
    std::array<QLabel*, 8> Values{};
    QLabel* Note = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* OKButton = nullptr;
};

// The Statistics command: a new box, shown modally, destroyed when it closes.
void ShowStatistics(TStatisticsFile& File, const QString& Trouble, QWidget* Owner);
