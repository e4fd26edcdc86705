#include "HelpFileCheck.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace {

// A non-breaking space is left out, so words joined by one count as a single long word.
bool IsSpace(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f';
}

// Scripts written without spaces, where a line may break between any two
// characters: Chinese, Japanese, and their punctuation and full-width forms.
bool BreaksAnywhere(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF) || C.isSurrogate();
}

bool IsAsciiLetter(QChar C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

bool IsDigit(QChar C)
{
    return C >= u'0' && C <= u'9';
}

bool IsNameChar(QChar C)
{
    return IsAsciiLetter(C) || IsDigit(C) || C == u'-' || C == u'_' || C == u':';
}

bool OneOf(const QString& Name, std::initializer_list<const char*> Names)
{
    for (const char* each : Names)
        if (Name == QLatin1String(each)) return true;
    return false;
}

// Elements that never hold others as Qt's parser reads them; it nests every
// other one it does not know (<input>, <link>) in what follows.
bool IsVoid(const QString& Name)
{
    return OneOf(Name, {"br", "img", "hr", "meta"});
}

// Elements that start a new line, so that a word never runs across them.
bool BreaksWords(const QString& Name)
{
    return OneOf(Name,
                 {"br",     "p",     "div",   "li",    "td",      "th",         "tr",   "table",
                  "h1",     "h2",    "h3",    "h4",    "h5",      "h6",         "hr",   "ul",
                  "ol",     "dl",    "dt",    "dd",    "pre",     "blockquote", "body", "html",
                  "center", "thead", "tbody", "tfoot", "caption", "head",       "title"});
}

// Attributes whose values are names, addresses or colours, not sizes.
bool HoldsNoSize(const QString& Name)
{
    // Without this, alt="Score 5000" would be refused as a size above 1000.
    return OneOf(Name, {"href", "src", "name", "id", "class", "title", "alt", "lang", "charset",
                        "content", "http-equiv", "color", "bgcolor", "type", "face", "dir", "align",
                        "valign", "xmlns"});
}

QString Lower(QStringView Text)
{
    return Text.toString().toLower();
}

// The value as Qt's parser reads it: character references and the common
// named ones replaced, so that digits written as references count too.
QString DecodeEntities(QStringView Value)
{
    QString out;
    out.reserve(Value.size());
    for (qsizetype i = 0; i < Value.size(); ++i) {
        if (Value[i] != u'&') {
            out += Value[i];
            continue;
        }
        qsizetype end = i + 1;
        while (end < Value.size() && end - i <= 10 && Value[end] != u';' && !IsSpace(Value[end]))
            ++end;
        const QStringView name = Value.mid(i + 1, end - i - 1);
        QString decoded;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const char32_t code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                                      ? name.mid(2).toUInt(&ok, 16)
                                      : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code < 0x110000) decoded = QString::fromUcs4(&code, 1);
        } else if (name == u"amp") {
            decoded = QStringLiteral("&");
        } else if (name == u"lt") {
            decoded = QStringLiteral("<");
        } else if (name == u"gt") {
            decoded = QStringLiteral(">");
        } else if (name == u"quot") {
            decoded = QStringLiteral("\"");
        } else if (name == u"apos") {
            decoded = QStringLiteral("'");
        } else if (name == u"nbsp") {
            decoded = QStringLiteral(" ");
        }
        if (decoded.isEmpty()) {
            out += Value[i];
            continue;
        }
        out += decoded;
        i = end < Value.size() && Value[end] == u';' ? end : end - 1;
    }
    return out;
}

// The largest number written in a value or a style sheet; the digits of names
// ("h1", "topic5"), of colours ("#123456") and after a decimal point do not count.
long long LargestNumber(QStringView Text)
{
    long long largest = 0;
    for (qsizetype i = 0; i < Text.size();) {
        if (!IsDigit(Text[i])) {
            ++i;
            continue;
        }
        const QChar before = i > 0 ? Text[i - 1] : QChar(u' ');
        const bool partOfName = IsAsciiLetter(before) || before == u'_' || before == u'#' ||
                                before == u'.' ||
                                (before == u'-' && i > 1 && IsNameChar(Text[i - 2]));
        long long value = 0;
        for (; i < Text.size() && IsDigit(Text[i]); ++i)
            value = std::min<long long>(value * 10 + (Text[i].unicode() - u'0'), 1LL << 40);
        // A number glued to a name ("a10") is part of that name.
        if (!partOfName) largest = std::max(largest, value);
    }
    return largest;
}

// Size of one open table. Rows counts rows begun, RowColumns the columns of the current row,
// Columns the widest earlier row, and RowsSpanned the furthest row a cell reaches down to.
struct TTable {
    long long Rows = 0;
    long long RowColumns = 0;
    long long Columns = 0;
    long long RowsSpanned = 0;
    bool InRow = false;
};

struct TOpen {
    QString Name;
    int Items = 0; // list items, for a list
};

class THtmlScan {
  public:
    THtmlScan(QStringView Html, const THelpFileBounds& Limits) : Text(Html), Bounds(Limits) {}

    QString Run()
    {
        while (At < Text.size() && Problem.isEmpty()) {
            if (Text[At] == u'<' && At + 1 < Text.size()) {
                const QChar next = Text[At + 1];
                if (Text.mid(At, 4) == u"<!--") {
                    const qsizetype end = Text.indexOf(u"-->", At + 4);
                    At = end < 0 ? Text.size() : end + 3;
                    continue;
                }
                if (next == u'!' || next == u'?') {
                    SkipPast(u'>');
                    continue;
                }
                if (next == u'/') {
                    CloseTag();
                    continue;
                }
                if (IsAsciiLetter(next)) {
                    OpenTag();
                    continue;
                }
            }
            TextChar();
        }
        return Problem;
    }

  private:
    void SkipPast(QChar C)
    {
        const qsizetype end = Text.indexOf(C, At);
        At = end < 0 ? Text.size() : end + 1;
    }

    QString ReadName()
    {
        const qsizetype start = At;
        while (At < Text.size() && IsNameChar(Text[At]))
            ++At;
        return Lower(Text.mid(start, At - start));
    }

    void TextChar()
    {
        if (IsSpace(Text[At]) || BreaksAnywhere(Text[At])) {
            Word = 0;
            ++At;
            return;
        }
        // A reference is one character of the word.
        if (Text[At] == u'&') {
            const qsizetype end = Text.indexOf(u';', At);
            if (end > At && end - At <= 10) At = end;
        }
        ++At;
        if (++Word > Bounds.WordLength)
            Problem = QStringLiteral("a word longer than %1 characters").arg(Bounds.WordLength);
    }

    int Innermost(std::initializer_list<const char*> Names) const
    {
        for (int i = int(Open.size()) - 1; i >= 0; --i)
            if (OneOf(Open[i].Name, Names)) return i;
        return -1;
    }

    // Shrinks Open to Size elements. Each table in Open has its entry in Tables, so both must
    // shrink together, or later cells would be counted for the wrong table.
    void PopTo(int Size)
    {
        while (int(Open.size()) > Size) {
            if (Open.back().Name == QLatin1String("table") && !Tables.empty()) Tables.pop_back();
            Open.pop_back();
        }
    }

    void CloseTag()
    {
        At += 2;
        const QString name = ReadName();
        SkipPast(u'>');
        if (BreaksWords(name)) Word = 0;
        for (int i = int(Open.size()) - 1; i >= 0; --i) {
            if (Open[i].Name == name) {
                PopTo(i);
                return;
            }
        }
    }

    void OpenTag()
    {
        ++At;
        const QString name = ReadName();
        long long columnSpan = 1, rowSpan = 1;
        bool closed = false;
        // Attributes, up to the tag's end.
        while (At < Text.size() && Problem.isEmpty()) {
            const QChar c = Text[At];
            if (c == u'>') {
                ++At;
                break;
            }
            if (c == u'/' && At + 1 < Text.size() && Text[At + 1] == u'>') {
                closed = true;
                At += 2;
                break;
            }
            if (IsSpace(c) || c == u'/') {
                ++At;
                continue;
            }
            const qsizetype nameStart = At;
            while (At < Text.size() && !IsSpace(Text[At]) && Text[At] != u'=' && Text[At] != u'>' &&
                   Text[At] != u'/')
                ++At;
            const QString attribute = Lower(Text.mid(nameStart, At - nameStart));
            while (At < Text.size() && IsSpace(Text[At]))
                ++At;
            if (At >= Text.size() || Text[At] != u'=') continue;
            ++At;
            while (At < Text.size() && IsSpace(Text[At]))
                ++At;
            qsizetype start = At;
            qsizetype end;
            if (At < Text.size() && (Text[At] == u'"' || Text[At] == u'\'')) {
                start = At + 1;
                end = Text.indexOf(Text[At], start);
                if (end < 0) end = Text.size();
                At = std::min(end + 1, Text.size());
            } else {
                while (At < Text.size() && !IsSpace(Text[At]) && Text[At] != u'>')
                    ++At;
                end = At;
            }
            if (HoldsNoSize(attribute)) continue;
            const long long value = LargestNumber(DecodeEntities(Text.mid(start, end - start)));
            if (value > Bounds.Number) {
                Problem =
                    QStringLiteral("a %1 above %2").arg(attribute.left(20)).arg(Bounds.Number);
                return;
            }
            if (attribute == QLatin1String("colspan")) columnSpan = std::max(1LL, value);
            if (attribute == QLatin1String("rowspan")) rowSpan = std::max(1LL, value);
        }
        if (!Problem.isEmpty()) return;
        if (BreaksWords(name)) Word = 0;
        if (++Elements > Bounds.Elements) {
            Problem = QStringLiteral("more than %1 elements").arg(Bounds.Elements);
            return;
        }
        Element(name, columnSpan, rowSpan, closed);
        if (Problem.isEmpty() && !closed && (name == u"style" || name == u"script")) RawText(name);
    }

    // What the element does to the elements open, as Qt's parser reads it:
    // a paragraph or item ends the one it would nest in, a cell or row ends
    // the cell or row open in its table.
    void Element(const QString& Name, long long ColumnSpan, long long RowSpan, bool Closed)
    {
        if ((Name == u"p" || Name == u"li") && !Open.empty() && Open.back().Name == Name)
            PopTo(int(Open.size()) - 1);
        if (Name == u"td" || Name == u"th") {
            const int row = Innermost({"tr", "table"});
            if (row >= 0 && Open[row].Name == QLatin1String("tr")) PopTo(row + 1);
        }
        if (Name == u"tr") {
            const int table = Innermost({"table", "thead", "tbody", "tfoot"});
            if (table >= 0) PopTo(table + 1);
        }
        if (Name == u"img" && ++Pictures > Bounds.Pictures) {
            Problem = QStringLiteral("more than %1 pictures").arg(Bounds.Pictures);
            return;
        }
        if (Name == u"li") {
            const int list = Innermost({"ul", "ol"});
            int& items = list >= 0 ? Open[list].Items : StrayItems;
            if (++items > Bounds.ListItems) {
                Problem = QStringLiteral("a list of more than %1 items").arg(Bounds.ListItems);
                return;
            }
        }
        if (!Tables.empty() && (Name == u"tr" || Name == u"td" || Name == u"th")) {
            TTable& table = Tables.back();
            if (Name == u"tr" || !table.InRow) {
                table.Columns = std::max(table.Columns, table.RowColumns);
                table.RowColumns = 0;
                ++table.Rows;
                table.InRow = true;
            }
            if (Name != u"tr") {
                table.RowColumns += ColumnSpan;
                table.RowsSpanned = std::max(table.RowsSpanned, table.Rows - 1 + RowSpan);
                const long long grid = std::max(table.Rows, table.RowsSpanned) *
                                       std::max(table.Columns, table.RowColumns);
                if (grid > Bounds.TableCells) {
                    Problem =
                        QStringLiteral("a table of more than %1 cells").arg(Bounds.TableCells);
                    return;
                }
            }
        }
        if (Closed || IsVoid(Name)) return;
        Open.push_back({Name, 0});
        if (int(Open.size()) > Bounds.Depth) {
            Problem = QStringLiteral("elements nested more than %1 deep").arg(Bounds.Depth);
            return;
        }
        if (Name == u"table") {
            Tables.emplace_back();
            if (int(Tables.size()) > Bounds.TableDepth)
                Problem = QStringLiteral("tables nested more than %1 deep").arg(Bounds.TableDepth);
        }
    }

    // A style sheet or script runs to its end tag; the numbers of a style sheet count.
    void RawText(const QString& Name)
    {
        const QString end = QStringLiteral("</") + Name;
        qsizetype stop = Text.indexOf(end, At, Qt::CaseInsensitive);
        if (stop < 0) stop = Text.size();
        if (Name == u"style" && LargestNumber(Text.mid(At, stop - At)) > Bounds.Number)
            Problem = QStringLiteral("a style value above %1").arg(Bounds.Number);
        At = stop;
    }

    QStringView Text;
    // A reference, like the view above it: both must outlive the scan, which HelpTextProblem
    // ensures by finishing it within one expression.
    const THelpFileBounds& Bounds;
    qsizetype At = 0;
    std::vector<TOpen> Open;
    std::vector<TTable> Tables;
    int StrayItems = 0;
    int Pictures = 0;
    int Elements = 0;
    int Word = 0;
    // Empty while no limit is passed; the loops test it, so nothing is scanned after the first
    // finding.
    QString Problem;
};

// The shown height of a picture: its own, or as the help file sizes it.
double PictureHeight(QTextDocument& Document, const QTextImageFormat& Format)
{
    if (Format.height() > 0) return Format.height();
    QString name = Format.name();
    if (name.startsWith(QLatin1String(":/"))) name.prepend(QLatin1String("qrc"));
    const QVariant resource = Document.resource(QTextDocument::ImageResource, QUrl(name));
    QSizeF size = resource.userType() == QMetaType::QImage
                      ? QSizeF(resource.value<QImage>().size())
                      : QSizeF(resource.value<QPixmap>().size());
    if (size.isEmpty()) return 0;
    return Format.width() > 0 ? Format.width() * size.height() / size.width() : size.height();
}

double LineHeight(const QTextBlockFormat& Block, const QTextCharFormat& Char)
{
    const double font = QFontMetricsF(Char.font()).lineSpacing();
    const double given = Block.lineHeight();
    switch (Block.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight: return font * std::max(1.0, given / 100);
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight: return std::max(font, given);
    case QTextBlockFormat::LineDistanceHeight: return font + std::max(0.0, given);
    default: return font;
    }
}

double BlockHeight(QTextDocument& Document, const QTextBlock& Block)
{
    const QTextBlockFormat format = Block.blockFormat();
    double height = std::max(0.0, format.topMargin()) + std::max(0.0, format.bottomMargin()) +
                    LineHeight(format, Block.charFormat());
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat charFormat = fragment.charFormat();
        double line = LineHeight(format, charFormat);
        if (charFormat.isImageFormat())
            line = std::max(line, PictureHeight(Document, charFormat.toImageFormat()));
        height += line * fragment.length();
    }
    return height;
}

double FrameHeight(QTextDocument& Document, QTextFrame* Frame);

double ItemsHeight(QTextDocument& Document, QTextFrame::iterator It)
{
    double height = 0;
    for (; !It.atEnd(); ++It) {
        if (QTextFrame* child = It.currentFrame())
            height += FrameHeight(Document, child);
        else
            height += BlockHeight(Document, It.currentBlock());
    }
    return height;
}

double FrameHeight(QTextDocument& Document, QTextFrame* Frame)
{
    const QTextFrameFormat format = Frame->frameFormat();
    double height = std::max(0.0, format.topMargin()) + std::max(0.0, format.bottomMargin()) +
                    2 * (std::max(0.0, format.padding()) + std::max(0.0, format.border()));
    auto* table = qobject_cast<QTextTable*>(Frame);
    if (!table) return height + ItemsHeight(Document, Frame->begin());
    const QTextTableFormat tableFormat = table->format();
    const double cellFrame = 2 * (std::max(0.0, tableFormat.cellPadding()) + 1) +
                             std::max(0.0, tableFormat.cellSpacing());
    for (int row = 0; row < table->rows(); ++row) {
        double tallest = 0;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A cell spanning rows counts in its first row, as if it were that row alone.
            if (cell.row() != row || cell.column() != column) continue;
            tallest = std::max(tallest, ItemsHeight(Document, cell.begin()));
        }
        height += tallest + cellFrame;
    }
    return height + std::max(0.0, tableFormat.cellSpacing());
}

} // namespace

double TallestLayout(QTextDocument& Document)
{
    return FrameHeight(Document, Document.rootFrame());
}

QImage TPictureBudget::Take(const QByteArray& Bytes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // The header alone tells the size, before a single pixel is decoded.
    const QSize size = reader.size();
    if (size.isEmpty()) return {};
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    if (pixels > Left) return {};
    QImage picture;
    if (!reader.read(&picture) ||
        static_cast<long long>(picture.width()) * picture.height() != pixels)
        return {};
    Left -= pixels;
    return picture;
}

QString HelpTextProblem(QStringView Html, const THelpFileBounds& Bounds)
{
    return THtmlScan(Html, Bounds).Run();
}

bool LaysOutWithin(QTextDocument& Document, long long LimitMs)
{
    QElapsedTimer clock;
    clock.start();
    Document.documentLayout()->documentSize();
    return clock.nsecsElapsed() <= LimitMs * 1000000;
}
