#pragma once

#include <QString>
#include <QStringView>

class QByteArray;
class QImage;
class QTextDocument;

// A build with the sanitizers lays text out several times slower; its time
// bound is as many times longer, so that a file that is shown stays shown.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long long HelpLayoutSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr long long HelpLayoutSlowdown = 4;
#else
inline constexpr long long HelpLayoutSlowdown = 1;
#endif
#else
inline constexpr long long HelpLayoutSlowdown = 1;
#endif

// Bounds of a help file the viewer shows. Qt's text layout handles none of
// these gracefully: deep nesting overflows its stack, nested tables cost time
// exponential in their depth, long lists and long words cost time quadratic in
// their length, each picture costs a look-up, and huge widths or paddings
// spin the layout. The shipped file stays far below each.
struct THelpFileBounds {
    int Depth = 32;          // elements open at once
    int TableDepth = 4;      // tables inside tables
    int TableCells = 10000;  // grid cells of one table, rows times columns
    int ListItems = 1000;    // items of one list
    int Elements = 50000;    // elements in the whole file
    int Pictures = 500;      // pictures in the whole file
    int WordLength = 1000;   // characters between two spaces
    long long Number = 1000; // any count, length or size in an attribute or style
    long long LayoutMs = 2000 * HelpLayoutSlowdown; // the time the whole file's layout may take
    // Qt's layout stops coming to an end once the text is some 8.4 million
    // pixels tall (2^23), whatever the time it is given.
    double Height = 4000000; // pixels the text could take, each character on a line of its own
    long long PicturePixels = 64 << 20; // pixels of all the pictures of the file together
};

// Why the help text goes beyond Bounds, in a few words; empty when it does not.
// Reads the text once, in time linear in its length.
QString HelpTextProblem(QStringView Html, const THelpFileBounds& Bounds = {});

// Lays the whole document out at once; false when that took longer than LimitMs.
// The layout itself cannot be stopped: this keeps a file that is slow to lay
// out from being shown, and laid out again at every resize.
bool LaysOutWithin(QTextDocument& Document, long long LimitMs);

// The most pixels the document's text could take from top to bottom at any
// width: every character on a line of its own, every table row as tall as
// its tallest cell. Pictures count at their shown height, read from the
// document's resources.
double TallestLayout(QTextDocument& Document);

// The pictures of one document, decoded only while their pixels fit what is
// left of one budget; each picture's size is read from its header first.
class TPictureBudget {
  public:
    explicit TPictureBudget(long long Pixels = THelpFileBounds{}.PicturePixels) : Left(Pixels) {}
    // The picture the bytes hold, its pixels taken from the budget; a null
    // image when they hold none or more than is left.
    QImage Take(const QByteArray& Bytes);
    long long PixelsLeft() const { return Left; }

  private:
    long long Left;
};
