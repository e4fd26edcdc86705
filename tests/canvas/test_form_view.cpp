#include "PlayerInput.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <set>
#include <utility>

// The form's view: how much of the client area its picture covers, and which
// screen's pixels it is drawn at. Runs on two screens, the second at 200 %.

namespace {

constexpr QRgb Green = 0xff008000;

// The first pixel of the image that is not green, or an empty text.
QString FirstNotGreen(const QImage& Image, const QRect& Area)
{
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if ((Image.pixel(x, y) | 0xff000000) != Green)
                return QStringLiteral("(%1, %2) is %3")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(Image.pixel(x, y)).name());
    return {};
}

// The process's threads, by the kernel's ids.
std::set<QString> Threads()
{
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {ids.begin(), ids.end()};
}

// A form that only paints.
struct TPaintingForm final : TFormEvents {
    std::function<void()> Paint;
    void OnPaint() override { Paint(); }
    void OnMouseMove() override {}
    void OnMouseDown(const QMouseEvent&) override {}
    void OnKeyDown(const QKeyEvent&) override {}
};

} // namespace

class TestFormView : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void aClientAreaLargerThanTheCanvasIsAllErasedToGreen();
    void aScreenOfAnotherScaleDrawsThePictureAtItsPixels();
    void aRepaintOfManyRectanglesNeedsNoOtherThread();
    void scatteredChangesAllReachTheScreen();

  private:
    QTemporaryDir Dir;
    QString OldDir;
};

void TestFormView::initTestCase()
{
    OldDir = QDir::currentPath();
    QDir::setCurrent(Dir.path());
    QCOMPARE(QGuiApplication::screens().size(), 2);
}

void TestFormView::cleanupTestCase()
{
    QDir::setCurrent(OldDir);
}

void TestFormView::aClientAreaLargerThanTheCanvasIsAllErasedToGreen()
{
    // A tiling window manager may make the client area larger than the
    // largest window: the part beyond the board is the form's green too,
    // after a full repaint and after a repaint of a part of it alone.
    TCanvas canvas(QSize(650, 440), clGreen);
    TRecordingDesktop desktop;
    TPaintingForm form;
    TFormView view(canvas, desktop, form);
    int paints = 0;
    form.Paint = [&] {
        ++paints;
        canvas.Brush = {clGreen, TBrushStyle::Solid};
        canvas.FillRect(0, 0, canvas.Size().width(), canvas.Size().height());
        canvas.Brush.Color = clBlack;
        canvas.FillRect(10, 10, 90, 50);
    };
    view.resize(1000, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(paints > 0);
    const QRect beyond(650, 0, 350, 800);
    QImage shown = view.grab().toImage();
    QString seen = FirstNotGreen(shown, beyond);
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
    QVERIFY2(FirstNotGreen(shown, QRect(0, 440, 650, 360)).isEmpty(), "below the board");
    // What a closed dialog uncovers is painted again, without a full repaint.
    view.update(QRect(600, 400, 300, 300));
    QTest::qWait(50);
    shown = view.grab().toImage();
    seen = FirstNotGreen(shown, beyond);
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

void TestFormView::aScreenOfAnotherScaleDrawsThePictureAtItsPixels()
{
    QScreen* first = QGuiApplication::screens().at(0);
    QScreen* second = QGuiApplication::screens().at(1);
    QCOMPARE(first->devicePixelRatio(), 1.0);
    QCOMPARE(second->devicePixelRatio(), 2.0);
    TRecordingDesktop desktop;
    TMainForm form(desktop);
    form.ShowMaximisedAtStart();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.State().Canvas.ScaleX(), 1.0);
    form.windowHandle()->setScreen(second);
    form.move(second->geometry().topLeft());
    QTRY_COMPARE(form.View->devicePixelRatioF(), 2.0);
    QTRY_COMPARE(form.State().Canvas.ScaleX(), 2.0);
    // The whole picture again, at the new pixels: cell 1's face at (10, 20).
    const QImage& image = form.State().Canvas.Image();
    QCOMPARE(image.pixel(2 * 10, 2 * 20 + 2), 0xff000000);
    QCOMPARE(image.pixel(2 * 10 - 1, 2 * 20), Green);
    const QImage shown = form.View->grab().toImage();
    QCOMPARE(shown.size(), form.View->size() * 2);
    QCOMPARE(shown.pixel(2 * 18, 2 * 28), 0xffffffff);
    // And back.
    form.windowHandle()->setScreen(first);
    form.move(first->geometry().topLeft());
    QTRY_COMPARE(form.State().Canvas.ScaleX(), 1.0);
}

void TestFormView::aRepaintOfManyRectanglesNeedsNoOtherThread()
{
    // A deal repaints every cell: many rectangles over all the board's rows.
    // Where no thread can start (little address space) a paint that waits
    // for one never ends, so none may be asked for.
    TRecordingDesktop desktop;
    TMainForm form(desktop);
    form.ShowMaximisedAtStart();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.View->height() >= 430);
    CommandOf(form, QStringLiteral("&New"))->trigger();
    QRegion cells;
    for (int x = 0; x < 600; x += 90)
        cells += QRect(x + 8, 10, 40, 420);
    QCOMPARE(cells.rectCount(), 7);
    const std::set<QString> before = Threads();
    form.View->repaint(cells);
    QCOMPARE(Threads(), before);
    const QImage shown = form.View->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QRect& r : cells)
        QCOMPARE(shown.copy(r), form.State().Canvas.Image().copy(r));
}

void TestFormView::scatteredChangesAllReachTheScreen()
{
    // Changes all over the board between two paints: each of them is on
    // the screen after the next, and nothing else has changed.
    TCanvas canvas(QSize(650, 440), clGreen);
    TRecordingDesktop desktop;
    TPaintingForm form;
    TFormView view(canvas, desktop, form);
    form.Paint = [&] {
        canvas.Brush = {clGreen, TBrushStyle::Solid};
        canvas.FillRect(0, 0, canvas.Size().width(), canvas.Size().height());
    };
    view.resize(650, 440);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScreen* screen = view.screen();
    auto shown = [&] { return screen->grabWindow(view.winId()).toImage(); };
    QTRY_VERIFY(FirstNotGreen(shown(), view.rect()).isEmpty());
    canvas.Brush.Color = clBlack;
    for (int i = 0; i < 12; ++i)
        canvas.FillRect(20 + 50 * i, 400 - 32 * i, 26 + 50 * i, 405 - 32 * i);
    canvas.Brush.Color = clWhite;
    canvas.FillRect(640, 2, 645, 7);
    QTRY_COMPARE(shown().convertToFormat(QImage::Format_RGB32),
                 canvas.Image().convertToFormat(QImage::Format_RGB32));
    // A repaint of a region of several parts, as the window system asks for
    // one where two windows stood over it: each part is drawn.
    const auto changed = std::exchange(canvas.Changed, {});
    canvas.FillRect(100, 100, 110, 110);
    canvas.FillRect(500, 300, 510, 310);
    canvas.Changed = changed;
    view.update(QRegion(95, 95, 20, 20) + QRegion(495, 295, 20, 20));
    QTRY_COMPARE(shown().convertToFormat(QImage::Format_RGB32),
                 canvas.Image().convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestFormView)
#include "test_form_view.moc"
