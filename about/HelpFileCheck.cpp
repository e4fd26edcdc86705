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

bool IsSpace(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f';
}

// Scripts written without spaces, where a line may break between any two
// characters: Chinese, Japanese, and their punctuation and full-width forms.
bool BreaksAnywhere(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= 0x2E80 && U <= 0x9FFF) || (U >= 0xF900 && U <= 0xFAFF) ||
           (U >= 0xFF00 && U <= 0xFFEF) || C.isSurrogate();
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
    for (const char* Each : Names)
        if (Name == QLatin1String(Each)) return true;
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
    QString Out;
    Out.reserve(Value.size());
    for (qsizetype I = 0; I < Value.size(); ++I) {
        if (Value[I] != u'&') {
            Out += Value[I];
            continue;
        }
        qsizetype End = I + 1;
        while (End < Value.size() && End - I <= 10 && Value[End] != u';' && !IsSpace(Value[End]))
            ++End;
        const QStringView Name = Value.mid(I + 1, End - I - 1);
        QString Decoded;
        if (Name.startsWith(u'#')) {
            bool Ok = false;
            const char32_t Code = Name.size() > 1 && (Name[1] == u'x' || Name[1] == u'X')
                                      ? Name.mid(2).toUInt(&Ok, 16)
                                      : Name.mid(1).toUInt(&Ok, 10);
            if (Ok && Code > 0 && Code < 0x110000) Decoded = QString::fromUcs4(&Code, 1);
        } else if (Name == u"amp") {
            Decoded = QStringLiteral("&");
        } else if (Name == u"lt") {
            Decoded = QStringLiteral("<");
        } else if (Name == u"gt") {
            Decoded = QStringLiteral(">");
        } else if (Name == u"quot") {
            Decoded = QStringLiteral("\"");
        } else if (Name == u"apos") {
            Decoded = QStringLiteral("'");
        } else if (Name == u"nbsp") {
            Decoded = QStringLiteral(" ");
        }
        if (Decoded.isEmpty()) {
            Out += Value[I];
            continue;
        }
        Out += Decoded;
        I = End < Value.size() && Value[End] == u';' ? End : End - 1;
    }
    return Out;
}

// The largest number written in a value or a style sheet; the digits of names
// ("h1", "topic5"), of colours ("#123456") and after a decimal point do not count.
long long LargestNumber(QStringView Text)
{
    long long Largest = 0;
    for (qsizetype I = 0; I < Text.size();) {
        if (!IsDigit(Text[I])) {
            ++I;
            continue;
        }
        const QChar Before = I > 0 ? Text[I - 1] : QChar(u' ');
        const bool PartOfName = IsAsciiLetter(Before) || Before == u'_' || Before == u'#' ||
                                Before == u'.' ||
                                (Before == u'-' && I > 1 && IsNameChar(Text[I - 2]));
        long long Value = 0;
        for (; I < Text.size() && IsDigit(Text[I]); ++I)
            Value = std::min<long long>(Value * 10 + (Text[I].unicode() - u'0'), 1LL << 40);
        // A number glued to a name ("a10") is part of that name.
        if (!PartOfName) Largest = std::max(Largest, Value);
    }
    return Largest;
}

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
                const QChar Next = Text[At + 1];
                if (Text.mid(At, 4) == u"<!--") {
                    const qsizetype End = Text.indexOf(u"-->", At + 4);
                    At = End < 0 ? Text.size() : End + 3;
                    continue;
                }
                if (Next == u'!' || Next == u'?') {
                    SkipPast(u'>');
                    continue;
                }
                if (Next == u'/') {
                    CloseTag();
                    continue;
                }
                if (IsAsciiLetter(Next)) {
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
        const qsizetype End = Text.indexOf(C, At);
        At = End < 0 ? Text.size() : End + 1;
    }

    QString ReadName()
    {
        const qsizetype Start = At;
        while (At < Text.size() && IsNameChar(Text[At]))
            ++At;
        return Lower(Text.mid(Start, At - Start));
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
            const qsizetype End = Text.indexOf(u';', At);
            if (End > At && End - At <= 10) At = End;
        }
        ++At;
        if (++Word > Bounds.WordLength)
            Problem = QStringLiteral("a word longer than %1 characters").arg(Bounds.WordLength);
    }

    int Innermost(std::initializer_list<const char*> Names) const
    {
        for (int I = int(Open.size()) - 1; I >= 0; --I)
            if (OneOf(Open[I].Name, Names)) return I;
        return -1;
    }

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
        const QString Name = ReadName();
        SkipPast(u'>');
        if (BreaksWords(Name)) Word = 0;
        for (int I = int(Open.size()) - 1; I >= 0; --I) {
            if (Open[I].Name == Name) {
                PopTo(I);
                return;
            }
        }
    }

    void OpenTag()
    {
        ++At;
        const QString Name = ReadName();
        long long ColumnSpan = 1, RowSpan = 1;
        bool Closed = false;
        // Attributes, up to the tag's end.
        while (At < Text.size() && Problem.isEmpty()) {
            const QChar C = Text[At];
            if (C == u'>') {
                ++At;
                break;
            }
            if (C == u'/' && At + 1 < Text.size() && Text[At + 1] == u'>') {
                Closed = true;
                At += 2;
                break;
            }
            if (IsSpace(C) || C == u'/') {
                ++At;
                continue;
            }
            const qsizetype NameStart = At;
            while (At < Text.size() && !IsSpace(Text[At]) && Text[At] != u'=' && Text[At] != u'>' &&
                   Text[At] != u'/')
                ++At;
            const QString Attribute = Lower(Text.mid(NameStart, At - NameStart));
            while (At < Text.size() && IsSpace(Text[At]))
                ++At;
            if (At >= Text.size() || Text[At] != u'=') continue;
            ++At;
            while (At < Text.size() && IsSpace(Text[At]))
                ++At;
            qsizetype Start = At;
            qsizetype End;
            if (At < Text.size() && (Text[At] == u'"' || Text[At] == u'\'')) {
                Start = At + 1;
                End = Text.indexOf(Text[At], Start);
                if (End < 0) End = Text.size();
                At = std::min(End + 1, Text.size());
            } else {
                while (At < Text.size() && !IsSpace(Text[At]) && Text[At] != u'>')
                    ++At;
                End = At;
            }
            if (HoldsNoSize(Attribute)) continue;
            const long long Value = LargestNumber(DecodeEntities(Text.mid(Start, End - Start)));
            if (Value > Bounds.Number) {
                Problem =
                    QStringLiteral("a %1 above %2").arg(Attribute.left(20)).arg(Bounds.Number);
                return;
            }
            if (Attribute == QLatin1String("colspan")) ColumnSpan = std::max(1LL, Value);
            if (Attribute == QLatin1String("rowspan")) RowSpan = std::max(1LL, Value);
        }
        if (!Problem.isEmpty()) return;
        if (BreaksWords(Name)) Word = 0;
        if (++Elements > Bounds.Elements) {
            Problem = QStringLiteral("more than %1 elements").arg(Bounds.Elements);
            return;
        }
        Element(Name, ColumnSpan, RowSpan, Closed);
        if (Problem.isEmpty() && !Closed && (Name == u"style" || Name == u"script")) RawText(Name);
    }

    // What the element does to the elements open, as Qt's parser reads it:
    // a paragraph or item ends the one it would nest in, a cell or row ends
    // the cell or row open in its table.
    void Element(const QString& Name, long long ColumnSpan, long long RowSpan, bool Closed)
    {
        if ((Name == u"p" || Name == u"li") && !Open.empty() && Open.back().Name == Name)
            PopTo(int(Open.size()) - 1);
        if (Name == u"td" || Name == u"th") {
            const int Row = Innermost({"tr", "table"});
            if (Row >= 0 && Open[Row].Name == QLatin1String("tr")) PopTo(Row + 1);
        }
        if (Name == u"tr") {
            const int Table = Innermost({"table", "thead", "tbody", "tfoot"});
            if (Table >= 0) PopTo(Table + 1);
        }
        if (Name == u"img" && ++Pictures > Bounds.Pictures) {
            Problem = QStringLiteral("more than %1 pictures").arg(Bounds.Pictures);
            return;
        }
        if (Name == u"li") {
            const int List = Innermost({"ul", "ol"});
            int& Items = List >= 0 ? Open[List].Items : StrayItems;
            if (++Items > Bounds.ListItems) {
                Problem = QStringLiteral("a list of more than %1 items").arg(Bounds.ListItems);
                return;
            }
        }
        if (!Tables.empty() && (Name == u"tr" || Name == u"td" || Name == u"th")) {
            TTable& Table = Tables.back();
            if (Name == u"tr" || !Table.InRow) {
                Table.Columns = std::max(Table.Columns, Table.RowColumns);
                Table.RowColumns = 0;
                ++Table.Rows;
                Table.InRow = true;
            }
            if (Name != u"tr") {
                Table.RowColumns += ColumnSpan;
                Table.RowsSpanned = std::max(Table.RowsSpanned, Table.Rows - 1 + RowSpan);
                const long long Grid = std::max(Table.Rows, Table.RowsSpanned) *
                                       std::max(Table.Columns, Table.RowColumns);
                if (Grid > Bounds.TableCells) {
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
        const QString End = QStringLiteral("</") + Name;
        qsizetype Stop = Text.indexOf(End, At, Qt::CaseInsensitive);
        if (Stop < 0) Stop = Text.size();
        if (Name == u"style" && LargestNumber(Text.mid(At, Stop - At)) > Bounds.Number)
            Problem = QStringLiteral("a style value above %1").arg(Bounds.Number);
        At = Stop;
    }

    QStringView Text;
    const THelpFileBounds& Bounds;
    qsizetype At = 0;
    std::vector<TOpen> Open;
    std::vector<TTable> Tables;
    int StrayItems = 0;
    int Pictures = 0;
    int Elements = 0;
    int Word = 0;
    QString Problem;
};

// The shown height of a picture: its own, or as the help file sizes it.
double PictureHeight(QTextDocument& Document, const QTextImageFormat& Format)
{
    if (Format.height() > 0) return Format.height();
    QString Name = Format.name();
    if (Name.startsWith(QLatin1String(":/"))) Name.prepend(QLatin1String("qrc"));
    const QVariant Resource = Document.resource(QTextDocument::ImageResource, QUrl(Name));
    QSizeF Size = Resource.userType() == QMetaType::QImage
                      ? QSizeF(Resource.value<QImage>().size())
                      : QSizeF(Resource.value<QPixmap>().size());
    if (Size.isEmpty()) return 0;
    return Format.width() > 0 ? Format.width() * Size.height() / Size.width() : Size.height();
}

double LineHeight(const QTextBlockFormat& Block, const QTextCharFormat& Char)
{
    const double Font = QFontMetricsF(Char.font()).lineSpacing();
    const double Given = Block.lineHeight();
    switch (Block.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight: return Font * std::max(1.0, Given / 100);
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight: return std::max(Font, Given);
    case QTextBlockFormat::LineDistanceHeight: return Font + std::max(0.0, Given);
    default: return Font;
    }
}

double BlockHeight(QTextDocument& Document, const QTextBlock& Block)
{
    const QTextBlockFormat Format = Block.blockFormat();
    double Height = std::max(0.0, Format.topMargin()) + std::max(0.0, Format.bottomMargin()) +
                    LineHeight(Format, Block.charFormat());
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        const QTextCharFormat Char = Fragment.charFormat();
        double Line = LineHeight(Format, Char);
        if (Char.isImageFormat())
            Line = std::max(Line, PictureHeight(Document, Char.toImageFormat()));
        Height += Line * Fragment.length();
    }
    return Height;
}

double FrameHeight(QTextDocument& Document, QTextFrame* Frame);

double ItemsHeight(QTextDocument& Document, QTextFrame::iterator It)
{
    double Height = 0;
    for (; !It.atEnd(); ++It) {
        if (QTextFrame* Child = It.currentFrame())
            Height += FrameHeight(Document, Child);
        else
            Height += BlockHeight(Document, It.currentBlock());
    }
    return Height;
}

double FrameHeight(QTextDocument& Document, QTextFrame* Frame)
{
    const QTextFrameFormat Format = Frame->frameFormat();
    double Height = std::max(0.0, Format.topMargin()) + std::max(0.0, Format.bottomMargin()) +
                    2 * (std::max(0.0, Format.padding()) + std::max(0.0, Format.border()));
    auto* Table = qobject_cast<QTextTable*>(Frame);
    if (!Table) return Height + ItemsHeight(Document, Frame->begin());
    const QTextTableFormat TableFormat = Table->format();
    const double CellFrame = 2 * (std::max(0.0, TableFormat.cellPadding()) + 1) +
                             std::max(0.0, TableFormat.cellSpacing());
    for (int Row = 0; Row < Table->rows(); ++Row) {
        double Tallest = 0;
        for (int Column = 0; Column < Table->columns(); ++Column) {
            const QTextTableCell Cell = Table->cellAt(Row, Column);
            // A cell spanning rows counts in its first row, as if it were that row alone.
            if (Cell.row() != Row || Cell.column() != Column) continue;
            Tallest = std::max(Tallest, ItemsHeight(Document, Cell.begin()));
        }
        Height += Tallest + CellFrame;
    }
    return Height + std::max(0.0, TableFormat.cellSpacing());
}

} // namespace

double TallestLayout(QTextDocument& Document)
{
    return FrameHeight(Document, Document.rootFrame());
}

QImage TPictureBudget::Take(const QByteArray& Bytes)
{
    QBuffer Buffer;
    Buffer.setData(Bytes);
    if (!Buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader Reader(&Buffer);
    // The header alone tells the size, before a single pixel is decoded.
    const QSize Size = Reader.size();
    if (Size.isEmpty()) return {};
    const long long Pixels = static_cast<long long>(Size.width()) * Size.height();
    if (Pixels > Left) return {};
    QImage Picture;
    if (!Reader.read(&Picture) ||
        static_cast<long long>(Picture.width()) * Picture.height() != Pixels)
        return {};
    Left -= Pixels;
    return Picture;
}

QString HelpTextProblem(QStringView Html, const THelpFileBounds& Bounds)
{
    return THtmlScan(Html, Bounds).Run();
}

bool LaysOutWithin(QTextDocument& Document, long long LimitMs)
{
    QElapsedTimer Clock;
    Clock.start();
    Document.documentLayout()->documentSize();
    return Clock.nsecsElapsed() <= LimitMs * 1000000;
}
