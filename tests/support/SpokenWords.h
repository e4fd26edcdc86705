#pragma once

#include <QString>

// The words a player hears, spelled out here as the tests expect them, apart
// from the game's own code, so that a change of the game's words shows.
inline QString Tile(int Value)
{
    static const char* const pips[] = {"zero", "one", "two", "three", "four", "five", "six"};
    return QStringLiteral("%1 and %2")
        .arg(QLatin1String(pips[Value / 10]), QLatin1String(pips[Value % 10]));
}

inline QString Place(int Cell)
{
    static const int rowStarts[] = {1, 8, 14, 19, 23, 26, 28, 29};
    if (Cell >= 29) return QStringLiteral("reserve %1").arg(Cell - 28);
    int row = 0;
    while (Cell >= rowStarts[row + 1])
        ++row;
    return QStringLiteral("row %1, cell %2").arg(row + 1).arg(Cell - rowStarts[row] + 1);
}

inline QString Capital(QString Text)
{
    Text[0] = Text[0].toUpper();
    return Text;
}
