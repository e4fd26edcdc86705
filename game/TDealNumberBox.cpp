#include "TDealNumberBox.h"

#include "Colors.h"
#include "Deal.h"
#include "DialogPlace.h"
#include "ShowModal.h"
#include "TCanvas.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

QFont BoxFont(int Height)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Height = Height;
    return ToQFont(font);
}

// Read when shown, in the language loaded by then.
QString Refusal()
{
    return QCoreApplication::translate("TDealNumberBox",
                                       "A deal number is a whole number from 1 to %1.")
        .arg(LastDealNumber);
}

} // namespace

TDealNumberBox::TDealNumberBox(std::uint64_t Current, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DealNumberBox"));
    setWindowTitle(tr("Deal by number"));
    setFixedSize(ClientSize);
    setFont(BoxFont(13));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(clSilver));
    palette.setColor(QPalette::Button, ToQColor(clSilver));
    palette.setColor(QPalette::WindowText, ToQColor(clBlack));
    palette.setColor(QPalette::ButtonText, ToQColor(clBlack));
    palette.setColor(QPalette::Base, ToQColor(clWhite));
    palette.setColor(QPalette::Text, ToQColor(clBlack));
    setPalette(palette);
    setAutoFillBackground(true);

    Prompt = new QLabel(tr("&Number of the deal:"), this);
    Prompt->setGeometry(10, 12, 130, 20);
    NumberEdit = new QLineEdit(this);
    NumberEdit->setGeometry(146, 11, 125, 22);
    NumberEdit->setMaxLength(20);
    Prompt->setBuddy(NumberEdit);
    if (Current != 0) NumberEdit->setText(QString::number(Current));
    NumberEdit->selectAll();
    NumberEdit->setAccessibleDescription(
        Current != 0 ? tr("The deal on the board is number %1.").arg(Current)
                     : tr("The board holds no numbered deal."));

    Note = new QLabel(this);
    Note->setGeometry(10, 40, 261, 36);
    Note->setFont(BoxFont(11));
    Note->setWordWrap(true);
    Note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setGeometry(58, 86, 75, 23);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(tr("Cancel"), this);
    CancelButton->setGeometry(146, 86, 75, 23);
    connect(OKButton, &QPushButton::clicked, this, &TDealNumberBox::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    NumberEdit->setFocus();
}

void TDealNumberBox::accept()
{
    const std::optional<std::uint64_t> number = ParseDealNumber(NumberEdit->text().toStdString());
    if (!number) {
        Note->setText(Refusal());
        // Said where the player is, as the box stays open for another try.
        NumberEdit->setAccessibleDescription(Refusal());
        NumberEdit->selectAll();
        NumberEdit->setFocus();
        return;
    }
    Chosen = *number;
    QDialog::accept();
}

QString TDealNumberBox::Message() const
{
    return Note->text();
}

QRect TDealNumberBox::OKRect() const
{
    return OKButton->geometry();
}

std::uint64_t AskDealNumber(std::uint64_t Current, QWidget* Owner)
{
    const auto box = std::make_unique<TDealNumberBox>(Current, Owner);
    box->setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
    CentreOnScreen(*box, box->OKRect());
    ShowModal(*box, Owner);
    return box->result() == QDialog::Accepted ? box->Number() : 0;
}
