// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a screen of twice the usual density (run with QT_SCALE_FACTOR=2): it shows at
// twice its size as a whole, as sharp as on an ordinary screen, and reads the pointer in its own
// pixels.

#include "GameWindow.h"
#include "Ink.h"
#include "MessageBoxWatcher.h"
#include "QuickWin.h"

#include "ui/Main.h"
#include "vcl/Graphics.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

namespace {

constexpr int Scale = 2;
// No control paints in it: a pixel left in this colour was never painted, where grab() would
// leave whatever the memory held.
const QColor Unpainted {255, 0, 255};

QRect Scaled(const QRect &rect)
{
    return {rect.topLeft() * Scale, rect.size() * Scale};
}

// The window as a screen of that pixel density shows it, in device pixels.
QImage Drawn(QWidget &window, int scale)
{
    QImage image(window.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Unpainted);
    window.render(&image);
    return image;
}

// Where a text's ink lies in an area: the pixels far lighter or darker than the area's border,
// which the text does not reach.
QRect InkIn(const QImage &image, const QRect &area)
{
    std::vector<int> border;
    for (int x = area.left(); x <= area.right(); ++x) {
        border.push_back(qGray(image.pixel(x, area.top())));
        border.push_back(qGray(image.pixel(x, area.bottom())));
    }
    std::nth_element(border.begin(), border.begin() + border.size() / 2, border.end());
    const int background = border[border.size() / 2];
    return InkBox(image, area,
                  [background](QRgb pixel) { return qAbs(qGray(pixel) - background) > 100; });
}

QString Describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2) %3x%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
}

QString Describe(const QImage &image, QPoint pixel)
{
    return QStringLiteral("%1 at device pixel (%2, %3)")
            .arg(image.pixelColor(pixel).name())
            .arg(pixel.x())
            .arg(pixel.y());
}

// The same ink at twice the size and place, give or take a device pixel of hinting per edge.
bool InkScales(const QRect &ordinary, const QRect &dense)
{
    const QRect expected = Scaled(ordinary);
    return !ordinary.isEmpty() && qAbs(dense.left() - expected.left()) <= 2
            && qAbs(dense.top() - expected.top()) <= 2
            && qAbs(dense.right() - expected.right()) <= 2
            && qAbs(dense.bottom() - expected.bottom()) <= 2;
}

} // namespace

class TestEchelle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowIsTwiceAsLarge();
    void windowLiesOnTheScreen();
    void gridLinesAndCellsDouble_data();
    void gridLinesAndCellsDouble();
    void boardIsTheOrdinaryBoardDoubled();
    void boardStaysSharp_data();
    void boardStaysSharp();
    void textsScaleInPlace_data();
    void textsScaleInPlace();
    void pointerPicksTheColumnInWindowPixels_data();
    void pointerPicksTheColumnInWindowPixels();
    void droppedTokenScalesInPlace();
    void winningLineScalesInPlace();

private:
    TFMain &Form() const { return FShown->Form(); }
    QWidget *Control(const QString &name) const;
    void CheckInkScales(const QRect &area);

    // A window of its own for each test.
    std::unique_ptr<GameWindow> FShown;
};

void TestEchelle::init()
{
    FShown = std::make_unique<GameWindow>();
}

void TestEchelle::cleanup()
{
    FShown.reset();
}

void TestEchelle::windowIsTwiceAsLarge()
{
    QCOMPARE(Form().devicePixelRatio(), qreal(Scale));
    const QPixmap shown = Form().grab();
    QCOMPARE(shown.devicePixelRatio(), qreal(Scale));
    QCOMPARE(shown.size(), QSize(1226, 584));
    QCOMPARE(Form().size(), QSize(613, 292));
}

// At twice the size the window no longer fits where the layout places it: it is moved left just
// enough to lie on the screen, frame included, and keeps its height on it.
void TestEchelle::windowLiesOnTheScreen()
{
    const QRect screen = Form().screen()->availableGeometry();
    const QRect frame = Form().frameGeometry();
    QVERIFY2(screen.contains(frame),
             qPrintable(QStringLiteral("the window's frame %1 leaves the screen %2")
                                .arg(Describe(frame), Describe(screen))));
    QCOMPARE(frame.right(), screen.right());
    // The offscreen platform's frame is 2 device pixels wide: a logical pixel once rounded.
    QVERIFY2(qAbs(Form().pos().y() - 118) <= 1, qPrintable(Describe(frame)));
}

void TestEchelle::gridLinesAndCellsDouble_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QColor>("colour");
    // Device pixels of the grid's client area, inside its 4-pixel edge.
    QTest::newRow("drop row band, its line included") << QRect(0, 0, 670, 82) << vcl::clInfoBk;
    QTest::newRow("board cell (0, 0)") << QRect(0, 82, 92, 78) << vcl::clWhite;
    QTest::newRow("line right of column 0") << QRect(92, 82, 4, 488) << vcl::clBtnFace;
    QTest::newRow("cell (1, 1), past its lines") << QRect(96, 164, 92, 78) << vcl::clWhite;
    QTest::newRow("line below board row 0") << QRect(0, 160, 670, 4) << vcl::clBtnFace;
    QTest::newRow("line right of column 5") << QRect(572, 82, 4, 488) << vcl::clBtnFace;
    QTest::newRow("line below board row 4") << QRect(0, 488, 670, 4) << vcl::clBtnFace;
    QTest::newRow("board cell (6, 5)") << QRect(576, 492, 92, 78) << vcl::clWhite;
}

void TestEchelle::gridLinesAndCellsDouble()
{
    QFETCH(QRect, area);
    QFETCH(QColor, colour);
    const QImage shown = Drawn(Form(), Scale);
    const QRect inWindow = area.translated(FShown->InWindow({0, 0}) * Scale);
    for (int y = inWindow.top(); y <= inWindow.bottom(); ++y) {
        for (int x = inWindow.left(); x <= inWindow.right(); ++x) {
            if (shown.pixelColor(x, y) != colour) {
                QFAIL(qPrintable(Describe(shown, {x, y})));
            }
        }
    }
}

// Lines, edges, the drop row and the cells of the empty board: each ordinary pixel becomes a
// two-by-two block of the same colour, none shifted by half a pixel.
void TestEchelle::boardIsTheOrdinaryBoardDoubled()
{
    const QImage ordinary = Drawn(Form(), 1);
    const QImage dense = Drawn(Form(), Scale);
    const QRect board = Form().PanelPlateau->geometry();
    QString firstDifference;
    for (int y = board.top(); y <= board.bottom() && firstDifference.isEmpty(); ++y) {
        for (int x = board.left(); x <= board.right() && firstDifference.isEmpty(); ++x) {
            for (const QPoint pixel : {QPoint(2 * x, 2 * y), QPoint(2 * x + 1, 2 * y + 1)}) {
                if (dense.pixel(pixel) != ordinary.pixel(x, y)) {
                    firstDifference = Describe(dense, pixel) + QStringLiteral(", not ")
                            + ordinary.pixelColor(x, y).name();
                }
            }
        }
    }
    QVERIFY2(firstDifference.isEmpty(), qPrintable(firstDifference));
}

void TestEchelle::boardStaysSharp_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("ordinary screen") << 1;
    QTest::newRow("dense screen") << Scale;
}

// Every pixel of the empty board is painted, in one of its own colours: nothing blended.
void TestEchelle::boardStaysSharp()
{
    QFETCH(int, scale);
    const std::set<QRgb> own {vcl::clWhite.rgb(),      vcl::clInfoBk.rgb(),
                              vcl::clBtnFace.rgb(),    vcl::clBtnShadow.rgb(),
                              vcl::cl3DDkShadow.rgb(), vcl::clBtnHighlight.rgb(),
                              vcl::clHighlight.rgb()};
    const QImage shown = Drawn(Form(), scale);
    const QRect board = Form().PanelPlateau->geometry();
    const QRect pixels {board.topLeft() * scale, board.size() * scale};
    QString foreign;
    for (int y = pixels.top(); y <= pixels.bottom() && foreign.isEmpty(); ++y) {
        for (int x = pixels.left(); x <= pixels.right() && foreign.isEmpty(); ++x) {
            if (!own.contains(shown.pixel(x, y))) {
                foreign = Describe(shown, {x, y});
            }
        }
    }
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign));
}

void TestEchelle::textsScaleInPlace_data()
{
    AddTextControlRows();
}

// Each text lands where the ordinary window has it, at twice the size.
void TestEchelle::textsScaleInPlace()
{
    QFETCH(QString, control);
    QFETCH(int, frame);
    const QWidget *widget = Control(control);
    const QRect area = QRect(widget->mapTo(&Form(), QPoint()), widget->size())
                               .adjusted(frame, frame, -frame, -frame);
    CheckInkScales(area);
}

void TestEchelle::pointerPicksTheColumnInWindowPixels_data()
{
    QTest::addColumn<int>("gridX");
    QTest::addColumn<int>("column");
    // Read as device pixels, the same places would give columns 0, 1, 2, 5 and 6.
    QTest::newRow("first pixel of column 0") << 0 << 0;
    QTest::newRow("line right of column 0") << 47 << 0;
    QTest::newRow("first pixel of column 1") << 48 << 1;
    QTest::newRow("middle of column 2") << 120 << 2;
    QTest::newRow("middle of column 6") << 310 << 6;
}

// The hover token follows the pointer and shows in the picked column's place in the drop row.
void TestEchelle::pointerPicksTheColumnInWindowPixels()
{
    QFETCH(int, gridX);
    QFETCH(int, column);
    FShown->NewGame(1);
    // Qt drops a move to where the pointer already is.
    QTest::mouseMove(Form().windowHandle(), FShown->InWindow({gridX + 1, 150}));
    QTest::mouseMove(Form().windowHandle(), FShown->InWindow({gridX, 150}));
    QCOMPARE(Form().Plateau()->Colonne(), column);

    const QRect dropRow = Scaled(FShown->CellInWindow(0, 0).united(FShown->CellInWindow(6, 0)));
    const QRect cell = Scaled(FShown->CellInWindow(column, 0));
    QRect ink;
    QTRY_VERIFY2_WITH_TIMEOUT(
            (ink = InkIn(Form().grab().toImage(), dropRow), cell.contains(ink)),
            qPrintable(Describe(ink) + QStringLiteral(" is not within ") + Describe(cell)), 10000);
    QCOMPARE(Form().StringGrid->Cells(column, 0), QStringLiteral(" X"));
}

// Player 1 points at a column and drops a token there.
void TestEchelle::droppedTokenScalesInPlace()
{
    FShown->NewGame(1);
    const int column = 2;
    const QPoint over = FShown->InWindow({column * vcl::TStringGrid::ColPitch + 20, 150});
    // Qt drops a move to where the pointer already is.
    QTest::mouseMove(Form().windowHandle(), over + QPoint(1, 0));
    QTest::mouseMove(Form().windowHandle(), over);
    QCOMPARE(Form().Plateau()->Colonne(), column);
    QTest::mouseClick(Form().windowHandle(), Qt::LeftButton, {}, over);
    QCOMPARE(Form().Plateau()->Case(column, TPlateau::Lignes - 1), 1);
    CheckInkScales(FShown->CellInWindow(column, TPlateau::Lignes));
}

// The mark fills each cell of the line whole, as at the ordinary size, and its token with it.
void TestEchelle::winningLineScalesInPlace()
{
    MessageBoxWatcher watcher;
    FShown->NewGame(1);
    FShown->PlayIn(QuickWin);
    QCOMPARE(watcher.Messages.size(), 1);
    const QImage dense = Drawn(Form(), Scale);
    for (int row = QuickWinLanding(int(QuickWin.size()) - 1); row <= TPlateau::Lignes; ++row) {
        const QRect cell = Scaled(FShown->CellInWindow(0, row));
        for (const QPoint corner : {cell.topLeft(), cell.bottomRight()}) {
            QVERIFY2(dense.pixelColor(corner) == vcl::clHighlight,
                     qPrintable(Describe(dense, corner)));
        }
        CheckInkScales(FShown->CellInWindow(0, row));
    }
}

QWidget *TestEchelle::Control(const QString &name) const
{
    return Form().findChild<QWidget *>(name);
}

void TestEchelle::CheckInkScales(const QRect &area)
{
    const QRect ordinary = InkIn(Drawn(Form(), 1), area);
    const QRect dense = InkIn(Drawn(Form(), Scale), Scaled(area));
    QVERIFY2(InkScales(ordinary, dense),
             qPrintable(Describe(ordinary) + QStringLiteral(" drawn as ") + Describe(dense)));
}

int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    TestEchelle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_echelle.moc"
