#include "TPlayerHistory.h"

#include "EInOutError.h"
#include "InOutErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TPlayerHistory::TPlayerHistory(std::string FileName) : Name(std::move(FileName)) {}

TStatisticsFile& TPlayerHistory::File()
{
    if (!Store) {
        if (Name.empty()) {
            // The folder is made only once a game is counted, never to show the box.
            const QString folder =
                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            Name = QDir(folder).filePath(QStringLiteral("statistics")).toStdString();
        }
        Store.emplace(Name);
    }
    return *Store;
}

void TPlayerHistory::Change(const std::function<void(TStatistics&)>& Apply)
{
    TStatisticsFile& file = File();
    QDir().mkpath(QFileInfo(QString::fromStdString(file.FileName())).path());
    try {
        file.Change(Apply);
        LastTrouble.clear();
    } catch (const EInOutError& error) {
        // The game goes on: counting is no reason to stop a player.
        LastTrouble = error.ErrorCode == EInOutError::FileInUse
                          ? QCoreApplication::translate("TPlayerHistory",
                                                        "The last game could not be counted: the "
                                                        "statistics file is in use by another "
                                                        "program.")
                          : QCoreApplication::translate("TPlayerHistory",
                                                        "The last game could not be counted: %1.")
                                .arg(InOutErrorText(error));
    }
}

void TPlayerHistory::MoveMade()
{
    if (Counted) return;
    Counted = true;
    Change([](TStatistics& Figures) { Figures.CountPlayed(); });
}

void TPlayerHistory::HintAsked()
{
    Hinted = true;
}

void TPlayerHistory::Won(int Steps)
{
    if (Counted) Change([&](TStatistics& Figures) { Figures.CountWin(Steps, Hinted); });
    Counted = false;
    Hinted = false;
}

void TPlayerHistory::Left()
{
    if (Counted) Change([](TStatistics& Figures) { Figures.CountLoss(); });
    Counted = false;
    Hinted = false;
}
