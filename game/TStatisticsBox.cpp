#include "TStatisticsBox.h"

#include "Colors.h"
#include "DialogPlace.h"
#include "EInOutError.h"
#include "InOutErrorText.h"
#include "ShowModal.h"
#include "TBevelPanel.h"
#include "TCanvas.h"
#include "TStatisticsFile.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

QFont BoxFont(int Height, bool Bold = false)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Height = Height;
    font.Bold = Bold;
    return ToQFont(font);
}

// The silver of the game's boxes takes the classic scheme's dark text,
// whatever the desktop's theme makes of its own window text.
QPalette FixedPalette(QPalette Palette)
{
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        Palette.setColor(role, ToQColor(clSilver));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        Palette.setColor(role, ToQColor(clBlack));
    Palette.setColor(QPalette::Base, ToQColor(clWhite));
    return Palette;
}

const char* const RowNames[] = {QT_TRANSLATE_NOOP("TStatisticsBox", "Games played:"),
                                QT_TRANSLATE_NOOP("TStatisticsBox", "Games won:"),
                                QT_TRANSLATE_NOOP("TStatisticsBox", "of them with hints:"),
                                QT_TRANSLATE_NOOP("TStatisticsBox", "Share won:"),
                                QT_TRANSLATE_NOOP("TStatisticsBox", "Current streak:"),
                                QT_TRANSLATE_NOOP("TStatisticsBox", "Longest streak:"),
                                QT_TRANSLATE_NOOP("TStatisticsBox", "Fewest steps of a win:"),
                                QT_TRANSLATE_NOOP("TStatisticsBox", "Average steps:")};

QString ErrorText(const EInOutError& Error)
{
    // The records' own words for a lock not had would name the wrong file.
    if (Error.ErrorCode == EInOutError::FileInUse)
        return QCoreApplication::translate("TStatisticsBox",
                                           "The statistics file is in use by another program.");
    return QCoreApplication::translate("TStatisticsBox", "The statistics file cannot be used: %1.")
        .arg(InOutErrorText(Error));
}

} // namespace

TStatisticsBox::TStatisticsBox(TStatisticsFile& AFile, const QString& Trouble, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      File(AFile)
{
    setObjectName(QStringLiteral("StatisticsBox"));
    setWindowTitle(tr("Statistics"));
    setFixedSize(ClientSize);
    setFont(BoxFont(13));
    setPalette(FixedPalette(palette()));
    setAutoFillBackground(true);

    Panel = new TBevelPanel(this, clSilver);
    Panel->setGeometry(8, 8, 233, 190);
    for (std::size_t row = 0; row < Names.size(); ++row) {
        const int y = 10 + 22 * static_cast<int>(row);
        // The hints are counted among the wins, so they stand under them.
        const int indent = row == 2 ? 22 : 10;
        Names[row] = new QLabel(tr(RowNames[row]), Panel);
        Names[row]->setGeometry(indent, y, 160 - indent, 18);
        Values[row] = new QLabel(Panel);
        Values[row]->setGeometry(160, y, 63, 18);
        Values[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Values[row]->setFont(BoxFont(13, true));
        Names[row]->setBuddy(Values[row]);
    }
    // Two lines for what went wrong with the file, empty while all is well.
    Note = new QLabel(this);
    Note->setGeometry(10, 201, 229, 30);
    Note->setFont(BoxFont(11));
    Note->setWordWrap(true);
    Note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ResetButton = new QPushButton(tr("&Reset..."), this);
    ResetButton->setGeometry(44, 236, 75, 23);
    ResetButton->setAutoDefault(false);
    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setGeometry(130, 236, 75, 23);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ResetButton, &QPushButton::clicked, this, &TStatisticsBox::ResetClick);

    try {
        Show(File.Read());
    } catch (const EInOutError& error) {
        Show({});
        ShowError(ErrorText(error));
    }
    const std::string damaged = File.TakeDamagedName();
    if (!damaged.empty())
        ShowError(tr("The statistics file was damaged; it is kept as %1, and counting "
                     "has started again.")
                      .arg(QString::fromStdString(damaged)));
    else if (!Trouble.isEmpty() && Message().isEmpty())
        ShowError(Trouble);
}

void TStatisticsBox::Show(const TStatistics& Figures)
{
    const QString none = QStringLiteral("-");
    const std::optional<std::int64_t> average = Figures.AverageStepsTenths();
    const QString texts[] = {
        QString::number(Figures.Played),
        QString::number(Figures.Won),
        QString::number(Figures.WonWithHints),
        Figures.Played ? tr("%1 %", "share won").arg(Figures.SharePercent()) : none,
        QString::number(Figures.CurrentStreak),
        QString::number(Figures.LongestStreak),
        Figures.FewestSteps ? QString::number(Figures.FewestSteps) : none,
        average ? tr("%1.%2", "average steps and tenths").arg(*average / 10).arg(*average % 10)
                : none,
    };
    for (std::size_t row = 0; row < Values.size(); ++row) {
        Values[row]->setText(texts[row]);
        Values[row]->setAccessibleName(Names[row]->text() + QLatin1Char(' ') + texts[row]);
    }
    setAccessibleDescription(Lines().join(QLatin1Char(' ')));
}

void TStatisticsBox::ShowError(const QString& Text)
{
    Note->setText(Text);
    setAccessibleDescription(Lines().join(QLatin1Char(' ')));
}

QStringList TStatisticsBox::Lines() const
{
    QStringList lines;
    for (std::size_t row = 0; row < Values.size(); ++row)
        lines << Names[row]->text() + QLatin1Char(' ') + Values[row]->text();
    if (!Note->text().isEmpty()) lines << Note->text();
    return lines;
}

QString TStatisticsBox::Message() const
{
    return Note->text();
}

QRect TStatisticsBox::OKRect() const
{
    return OKButton->geometry();
}

void TStatisticsBox::ResetClick()
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("Pipstack"),
                         tr("Reset the statistics? Every count starts again from zero."),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes) return;
    try {
        Note->clear();
        Show(File.Change([](TStatistics& Figures) { Figures = {}; }));
    } catch (const EInOutError& error) {
        ShowError(ErrorText(error));
    }
}

void ShowStatistics(TStatisticsFile& File, const QString& Trouble, QWidget* Owner)
{
    const auto box = std::make_unique<TStatisticsBox>(File, Trouble, Owner);
    box->setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
    CentreOnScreen(*box, box->OKRect());
    ShowModal(*box, Owner);
}
