#include "HelpCommands.h"
#include "Pictures.h"
#include "TAboutBox.h"
#include "TMainForm.h"
#include "TTopTenBox.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pipstack"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pipstack"));
    QApplication::setWindowIcon(WindowIcon());
    // Closing the main window ends the program, even with the help viewer open.
    QApplication::setQuitOnLastWindowClosed(false);

    TMainForm mainForm;
    QObject::connect(&mainForm, &TMainForm::Closed, &application, &QApplication::quit);
    TAboutBox aboutBox(&mainForm);
    // Its creation loads the records, so a missing file is written at start-up.
    TTopTenBox topTenBox(&mainForm);
    TopTenBox = &topTenBox;

    mainForm.ShowMaximisedAtStart();
    const int result = QApplication::exec();
    HelpQuitIfUsed();
    return result;
}
