/*
 * Checks how name bytes become text for the screen, how typed text becomes bytes for the records
 * file, where a long name may be cut, and what text an I/O error code carries. Most tests are
 * pairs: the function ending in _data lists rows of input and expected result, and its partner
 * runs once per row and fetches the columns by name. No test touches a file or depends on another,
 * so rows can be added or moved freely.
 */
#include "EInOutError.h"
#include "PlayerName.h"

#include <QTest>

#include <string>

// Qt Test finds the private slots by name and runs them as tests; a slot ending in _data is taken
// as the table of the slot named before that ending, so the two must be renamed together.
class TestNamesAndErrors : public QObject {
    Q_OBJECT
  private slots:
    void namesShowAsUtf8OrElseWindows1251_data();
    void namesShowAsUtf8OrElseWindows1251();
    void windows1251LettersAreTheCyrillicAlphabet();
    void typedNamesLoseControlCharacters_data();
    void typedNamesLoseControlCharacters();
    void longNamesAreCutBetweenCharacters_data();
    void longNamesAreCutBetweenCharacters();

    void errorTextsFollowTheRunTimeLibrary_data();
    void errorTextsFollowTheRunTimeLibrary();
};

// Bytes that form valid UTF-8 are shown as UTF-8; one bad sequence anywhere makes the whole name
// read as Windows-1251, one character for each byte.
void TestNamesAndErrors::namesShowAsUtf8OrElseWindows1251_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("Anonymous") << QStringLiteral("Anonymous");
    QTest::newRow("UTF-8 Cyrillic")
        << QByteArray("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd") << QStringLiteral("Иван");
    QTest::newRow("UTF-8 four bytes")
        << QByteArray("\xf0\x9f\x82\xa1") << QString::fromUcs4(U"\U0001F0A1");
    QTest::newRow("Windows-1251 Cyrillic")
        << QByteArray("\xc8\xe2\xe0\xed") << QStringLiteral("Иван");
    QTest::newRow("Windows-1251 Yo and signs")
        << QByteArray("\xa8\xb8\xb9\x88\x96") << QStringLiteral("Ёё№€–");
    // Byte 0x98 is a UTF-8 continuation without a lead, so the name falls to Windows-1251, where
    // that byte is unassigned and becomes the replacement character.
    QTest::newRow("0x98 has no character") << QByteArray("a\x98") << QStringLiteral("a\uFFFD");
    // C0 AF would be an overlong slash. Taken singly in Windows-1251 the two bytes are two
    // Cyrillic letters.
    QTest::newRow("overlong UTF-8 is not UTF-8") << QByteArray("\xc0\xaf") << QStringLiteral("АЇ");
    QTest::newRow("UTF-8 surrogate is not UTF-8")
        << QByteArray("\xed\xa0\x80") << QStringLiteral("н\u00A0Ђ");
    // D0 opens a two-byte character that never ends, so even the plain "ab" before it goes through
    // the Windows-1251 reading.
    QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xd0") << QStringLiteral("abР");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("фђЂЂ");
}

void TestNamesAndErrors::namesShowAsUtf8OrElseWindows1251()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(NameForDisplay(bytes.toStdString()), shown);
}

void TestNamesAndErrors::windows1251LettersAreTheCyrillicAlphabet()
{
    // The 64 letters lie in one run in both tables: 0xC0 gives U+0410 and 0xFF gives U+044F.
    for (int b = 0xC0; b <= 0xFF; ++b) {
        const std::string byte(1, char(b));
        QCOMPARE(FromWindows1251(byte), QString(QChar(0x0410 + b - 0xC0)));
    }
    // The lower half is ASCII and maps to itself. Byte 0 is included, so the length of the string
    // has to count, not a terminator.
    for (int b = 0; b < 0x80; ++b)
        QCOMPARE(FromWindows1251(std::string(1, char(b))), QString(QChar(b)));
}

void TestNamesAndErrors::typedNamesLoseControlCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("pasted line break") << QStringLiteral("Ann\r\nBob") << QByteArray("AnnBob");
    // The literal is split after each hexadecimal escape because a following d or e would be read
    // as one more digit of it.
    QTest::newRow("line feed, tab, Ctrl-Z, DEL") << QStringLiteral("a\nb\tc\x1a"
                                                                   "d\x7f"
                                                                   "e")
                                                 << QByteArray("abcde");
    // The two separators are not control characters by their Unicode category, yet they have to go
    // as well.
    QTest::newRow("next line and line separator")
        << QStringLiteral("a\u0085b\u2028c\u2029d") << QByteArray("abcd");
    QTest::newRow("spaces stay") << QStringLiteral("  a  ") << QByteArray("  a  ");
    QTest::newRow("written as UTF-8")
        << QStringLiteral("Ёлка") << QByteArray("\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0");
    QTest::newRow("nothing but controls") << QStringLiteral("\r\n") << QByteArray();
}

void TestNamesAndErrors::typedNamesLoseControlCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QCOMPARE(QByteArray::fromStdString(NameForFile(typed)), stored);
}

void TestNamesAndErrors::longNamesAreCutBetweenCharacters_data()
{
    // A name of these bytes cut to at most four of them keeps the first "kept".
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kept");
    QTest::newRow("short enough") << QByteArray("abc") << 3;
    QTest::newRow("ASCII") << QByteArray("abcdef") << 4;
    // With the limit at 4, the two-byte character fills bytes 2 and 3 and ends exactly at the cut,
    // so nothing is given up.
    QTest::newRow("a character ends at the cut") << QByteArray("ab\xd0\xb6"
                                                               "cd")
                                                 << 4;
    QTest::newRow("a character starts at the cut") << QByteArray("abcd\xd0\xb6") << 4;
    QTest::newRow("two-byte character split") << QByteArray("abc\xd0\xb6") << 3;
    // The cut would fall before AC, the last byte of the character, so the boundary moves back
    // from 4 to the lead byte at 2.
    QTest::newRow("three-byte character split") << QByteArray("ab\xe2\x82\xac") << 2;
    QTest::newRow("four-byte character split after three") << QByteArray("a\xf0\x9f\x98\x80") << 1;
    QTest::newRow("Windows-1251 letters") << QByteArray("\xc8\xe2\xe0\xed\xee\xe2") << 4;
    // D0 B6 would be one character, but C8 without a continuation shows that the name is not
    // UTF-8, so bytes count as characters and the cut stays at 4.
    QTest::newRow("not UTF-8 before the split") << QByteArray("\xc8"
                                                              "bc\xd0\xb6")
                                                << 4;
    QTest::newRow("a stray continuation byte") << QByteArray("abc\x80\x80") << 4;
}

void TestNamesAndErrors::longNamesAreCutBetweenCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kept);
    QCOMPARE(CharacterBoundary(bytes.toStdString(), 4), std::size_t(kept));
}

void TestNamesAndErrors::errorTextsFollowTheRunTimeLibrary_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Code 106 has a sentence of its own; the other two codes come out as the number after a fixed
    // phrase.
    QTest::newRow("106") << 106 << QStringLiteral("Invalid numeric input");
    QTest::newRow("103") << 103 << QStringLiteral("I/O error 103");
    QTest::newRow("system code") << 28 << QStringLiteral("I/O error 28");
}

void TestNamesAndErrors::errorTextsFollowTheRunTimeLibrary()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    const EInOutError error(code);
    QCOMPARE(error.ErrorCode, code);
    QCOMPARE(QString::fromUtf8(error.what()), text);
}

// The class is declared in this source file, so its moc output has to be included below for the
// slots to be known.
QTEST_MAIN(TestNamesAndErrors)
#include "test_names_and_errors.moc"
