#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

// Bounds of a help file the viewer shows. Qt's text layout handles none of
// these gracefully: deep nesting overflows its stack, nested tables cost time
// exponential in their depth, long lists and long words cost time quadratic in
// their length, each picture costs a look-up, and huge widths or paddings
// spin the layout. The shipped file stays far below each.
struct THelpFileBounds {
    int Depth = 32;            // elements open at once
    int TableDepth = 4;        // tables inside tables
    int TableCells = 10000;    // grid cells of one table, rows times columns
    int ListItems = 1000;      // items of one list
    int Elements = 50000;      // elements in the whole file
    int Pictures = 500;        // pictures in the whole file
    int WordLength = 1000;     // characters between two spaces
    long long Number = 1000;   // any count, length or size in an attribute or style
    long long LayoutMs = 2000; // the time the layout of the whole file may take
};

// Why the help text goes beyond Bounds, in a few words; empty when it does not.
// Reads the text once, in time linear in its length.
QString HelpTextProblem(QStringView Html, const THelpFileBounds& Bounds = {});

// Lays the whole document out at once; false when that took longer than LimitMs.
// The layout itself cannot be stopped: this keeps a file that is slow to lay
// out from being shown, and laid out again at every resize.
bool LaysOutWithin(QTextDocument& Document, long long LimitMs);
