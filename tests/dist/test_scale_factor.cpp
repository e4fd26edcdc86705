/*
 * Checks at a device pixel ratio of 2 that the form's view shows its canvas as plain 2 x 2 blocks,
 * with no smoothing between them. Each data row brings a real main form into a scene, grabs the
 * view and compares the grab with the canvas. QT_SCALE_FACTOR has to be set before the process
 * starts, because Qt reads it while the application object is made; initTestCase can only verify
 * it.
 */
#include "PlayerInput.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class TScene { StartPicture, TilePicked };

// The first pixel of Shown that is not the canvas pixel at half its
// coordinates, as "(x, y): shown #rrggbb, canvas #rrggbb"; empty when none.
QString FirstBlurredPixel(const QImage& Shown, const QImage& Canvas)
{
    for (int y = 0; y < Shown.height(); ++y) {
        for (int x = 0; x < Shown.width(); ++x) {
            // The alpha byte is set on both sides, so only colours are compared. Columns 6 and 7
            // of Shown both read column 3 of Canvas.
            const QRgb shown = Shown.pixel(x, y) | 0xff000000;
            const QRgb canvas = Canvas.pixel(x / 2, y / 2) | 0xff000000;
            if (shown != canvas)
                return QStringLiteral("(%1, %2): shown %3, canvas %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(shown).name(), QColor(canvas).name());
        }
    }
    return {};
}

} // namespace

// Lets a QTest data column carry the enum; the macro specialises a Qt template and so stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TScene)

class TestScaleFactor : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachCanvasPixelIsShownAsACrispTwoByTwoBlock_data();
    void eachCanvasPixelIsShownAsACrispTwoByTwoBlock();

  private:
    QTemporaryDir Dir;
    QString OldDir;
};

void TestScaleFactor::initTestCase()
{
    // The main window never writes records itself, but keep any file away from the source tree.
    OldDir = QDir::currentPath();
    QDir::setCurrent(Dir.path());
    QVERIFY2(qgetenv("QT_SCALE_FACTOR") == "2", "the test runs with QT_SCALE_FACTOR=2");
}

// Leaves the temporary folder before the destructor of Dir removes it.
void TestScaleFactor::cleanupTestCase()
{
    QDir::setCurrent(OldDir);
}

void TestScaleFactor::eachCanvasPixelIsShownAsACrispTwoByTwoBlock_data()
{
    QTest::addColumn<TScene>("scene");
    QTest::newRow("the start picture, text and hatching") << TScene::StartPicture;
    QTest::newRow("a dealt game with a tile in its red frame") << TScene::TilePicked;
}

void TestScaleFactor::eachCanvasPixelIsShownAsACrispTwoByTwoBlock()
{
    QFETCH(TScene, scene);
    TRecordingDesktop desktop;
    auto form = std::make_unique<TMainForm>(desktop);
    form->ShowMaximisedAtStart();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->View->devicePixelRatio(), 2.0);
    if (scene == TScene::TilePicked) {
        CommandOf(*form, QStringLiteral("&New"))->trigger();
        const int cell = 5;
        // Clicks 10 pixels inside the tile's top-left corner; the check after it proves that the
        // frame is really in the picture.
        ClickAt(*form, Qt::LeftButton,
                QPoint(form->State().Board.Cells[cell].GetX() + 10,
                       form->State().Board.Cells[cell].GetY() + 10));
        QVERIFY(form->State().Frame.IsVisible());
    }
    const QSize client = form->View->size();
    // A view without pixels would pass the comparison below, as it has none that could differ.
    QVERIFY(client.width() > 300 && client.height() > 200);

    // The view paints the canvas in device pixels, twice as many each way.
    const QPixmap grabbed = form->View->grab();
    QCOMPARE(grabbed.devicePixelRatio(), 2.0);
    QCOMPARE(grabbed.size(), client * 2);
    const QImage canvas = form->State().Canvas.Image().copy(QRect(QPoint(0, 0), client));
    const QString blurred = FirstBlurredPixel(grabbed.toImage(), canvas);
    QVERIFY2(blurred.isEmpty(), qPrintable(blurred));
}

QTEST_MAIN(TestScaleFactor)
#include "test_scale_factor.moc"
