#pragma once

#include <QAccessible>
#include <QString>

class TTopTenBox;

// The records dialog on the accessibility bus: the ten rows as a table of
// rank, name and steps, a line that says what Enter did, and the Close
// picture as a button that a screen reader presses. The table is made when
// something first reads it.
void InstallTopTenAccessible();

// Says Words from the dialog: a screen reader speaks them whatever has the focus.
void TellTopTenNow(TTopTenBox& Box, const QString& Words);
inline void TellTopTen(TTopTenBox& Box, const QString& Words)
{
    if (QAccessible::isActive()) TellTopTenNow(Box, Words);
}
