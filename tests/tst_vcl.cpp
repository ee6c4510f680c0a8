// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in platform layer: what the program relies on where Qt behaves otherwise.

#include "FakeRuntime.h"
#include "MessageBoxWatcher.h"
#include "PaintRecorder.h"

#include "desktop/Look.h"
#include "ui/Disposition.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Grids.h"
#include "vcl/Guard.h"
#include "vcl/StdCtrls.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

class TestVcl : public QObject
{
    Q_OBJECT

private slots:
    void titleFromProgramName_data();
    void titleFromProgramName();
    void timerKeepsItsCountdownOnSameValues();
    void timerRestartsOnNewValues();
    void timerTicksWithItselfAsSender();
    void disabledTimerStaysQuiet();
    void panelBevel_data();
    void panelBevel();
    void styleReadsOnlyTheOkMarkItself();
    void gridRepaintsOnlyTheChangedCell();
    void gridShowsTheFocusCueAtTheFirstKey();
    void gridRefusesCellsOutsideIt();
    void announcementComesIntoViewInTheStatusLine();
    void announcementsDoNotPileUp();
    void gridReportsClientPositions();
    void gridEdgeIsNotTheBoard_data();
    void gridEdgeIsNotTheBoard();
    void doubleClickIsTwoPresses();
    void refreshPaintsBeforeReturning();
    void editReportsOneReleaseForAHeldKey();
    void handlerExceptionIsReported_data();
    void handlerExceptionIsReported();
    void boxTellsARepeatedKeyFromAFreshPress_data();
    void boxTellsARepeatedKeyFromAFreshPress();
    void boxEndsAtAKeyPressedOnIt_data();
    void boxEndsAtAKeyPressedOnIt();
    void randomStaysInRange();
    void randomizeDrawsAfresh();

private:
    static constexpr int SansRedemarrage = 900;
};

void TestVcl::titleFromProgramName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("installed program") << "/usr/games/OmselDravik"
                                       << "Omseldravik";
    QTest::newRow("cut at the first dot") << "/opt/OMSEL.DRAVIK.EXE"
                                          << "Omsel";
    QTest::newRow("first letter kept as it is") << "omselDravik"
                                                << "omseldravik";
    QTest::newRow("capitals") << "JEU"
                              << "Jeu";
    QTest::newRow("no name") << ""
                             << "";
}

void TestVcl::titleFromProgramName()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(vcl::TApplication::TitleFromProgramName(path), title);
}

// The countdown goes on: 300 ms into a 1000 ms interval, well under 900 ms remain.
void TestVcl::timerKeepsItsCountdownOnSameValues()
{
    vcl::TTimer timer;
    timer.SetInterval(1000);
    QTest::qWait(300);
    timer.SetEnabled(true);
    timer.SetInterval(1000);
    QVERIFY(timer.RemainingTime() < SansRedemarrage);
}

void TestVcl::timerRestartsOnNewValues()
{
    vcl::TTimer timer;
    timer.SetInterval(1000);
    QTest::qWait(300);
    timer.SetInterval(2000);
    QVERIFY(timer.RemainingTime() > 1000 + SansRedemarrage);

    timer.SetEnabled(false);
    QCOMPARE(timer.RemainingTime(), -1);
    timer.SetEnabled(true);
    QVERIFY(timer.RemainingTime() > 1000 + SansRedemarrage);
}

void TestVcl::timerTicksWithItselfAsSender()
{
    vcl::TTimer timer;
    timer.SetInterval(10);
    QSignalSpy ticks(&timer, &vcl::TTimer::OnTimer);
    QTRY_VERIFY(!ticks.isEmpty());
    QCOMPARE(ticks.first().first().value<QObject *>(), &timer);
}

void TestVcl::disabledTimerStaysQuiet()
{
    vcl::TTimer timer;
    timer.SetEnabled(false);
    timer.SetInterval(5);
    QSignalSpy ticks(&timer, &vcl::TTimer::OnTimer);
    QTest::qWait(50);
    QVERIFY(ticks.isEmpty());
    QVERIFY(!timer.Enabled());
}

namespace {

struct ShownGrid
{
    ShownGrid()
    {
        grid->setGeometry(Disposition::Grille);
        panel.resize(Disposition::PanelPlateau.size());
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel)) {
            qFatal("the grid never showed");
        }
    }
    vcl::TPanel panel;
    vcl::TStringGrid *grid = new vcl::TStringGrid(&panel);
};

// The notices registered for assistive technology from now on. Qt gives ids in turn, and the
// marker's, taken first, tells where the new ones start; a screen reader is told of each by an
// event, which Qt sends only to a platform that has one listening.
class NewNotices
{
public:
    QList<QAccessible::Id> Ids() const
    {
        QList<QAccessible::Id> notices;
        for (QAccessible::Id id = FMark + 1; id <= FMark + 1000; ++id) {
            QAccessibleInterface *object = QAccessible::accessibleInterface(id);
            if (object && object->role() == QAccessible::Notification) {
                notices.append(id);
            }
        }
        return notices;
    }

private:
    QWidget FMarker;
    QAccessible::Id FMark = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&FMarker));
};

} // namespace

void TestVcl::panelBevel_data()
{
    QTest::addColumn<bool>("raised");
    QTest::newRow("raised") << true;
    QTest::newRow("none") << false;
}

// The board's panel stands out by a one-pixel raised edge; the players' panel has none.
void TestVcl::panelBevel()
{
    QFETCH(bool, raised);
    vcl::TPanel panel;
    panel.resize(60, 40);
    if (!raised) {
        panel.SetBevelOuter(vcl::TBevelCut::bvNone);
    }
    const QImage image = panel.grab().toImage();
    QCOMPARE(image.pixelColor(0, 0), raised ? vcl::clBtnHighlight : vcl::clBtnFace);
    QCOMPARE(image.pixelColor(59, 39), raised ? vcl::clBtnShadow : vcl::clBtnFace);
    QCOMPARE(image.pixelColor(30, 20), vcl::clBtnFace);
}

// The program's style reads the OK button's mark itself and leaves every other picture to
// Fusion: the error box keeps its error sign.
void TestVcl::styleReadsOnlyTheOkMarkItself()
{
    const std::unique_ptr<QStyle> style(desktop::NewStyle());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto picture = [](const QStyle &from, QStyle::StandardPixmap which) {
        return from.standardIcon(which).pixmap(32).toImage();
    };
    QVERIFY(!picture(*style, QStyle::SP_DialogOkButton).isNull());
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
          QStyle::SP_MessageBoxInformation, QStyle::SP_DialogCancelButton}) {
        QCOMPARE(picture(*style, which), picture(*fusion, which));
        QVERIFY(picture(*style, which) != picture(*style, QStyle::SP_DialogOkButton));
    }
}

void TestVcl::gridRepaintsOnlyTheChangedCell()
{
    ShownGrid shown;
    PaintRecorder recorder(*shown.grid);

    shown.grid->SetCells(3, 2, QStringLiteral(" X"));
    QTRY_COMPARE(recorder.Paints.size(), 1);
    QCOMPARE(recorder.Paints.first(), QRegion(shown.grid->CellRect(3, 2)));

    shown.grid->SetCells(3, 2, QStringLiteral(" X"));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.Paints.size(), 1);
    QCOMPARE(shown.grid->Cells(3, 2), QStringLiteral(" X"));

    // A mark, as a diagonal line needs, one cell at a time.
    shown.grid->SetMarked(4, 3, true);
    QTRY_COMPARE(recorder.Paints.size(), 2);
    QCOMPARE(recorder.Paints.last(), QRegion(shown.grid->CellRect(4, 3)));

    shown.grid->SetMarked(4, 3, true);
    QCoreApplication::processEvents();
    QCOMPARE(recorder.Paints.size(), 2);
    QVERIFY(shown.grid->Marked(4, 3));
    QVERIFY(!shown.grid->Marked(3, 2));
}

// The focus cue is painted on screen as soon as the first key is pressed on the grid, even when
// that key changes nothing else, not at the next repaint the grid happens to need.
void TestVcl::gridShowsTheFocusCueAtTheFirstKey()
{
    ShownGrid shown;
    QApplication::setActiveWindow(&shown.panel);
    shown.grid->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&shown.panel));
    QVERIFY(shown.grid->hasFocus());
    const QPoint edge = shown.grid->mapTo(&shown.panel, QPoint(1, 1));
    const auto onScreen = [&] {
        return shown.panel.screen()->grabWindow(shown.panel.winId()).toImage().pixelColor(edge);
    };
    QTRY_COMPARE(onScreen(), vcl::cl3DDkShadow);

    QTest::keyClick(shown.grid, Qt::Key_Home);

    QTRY_COMPARE(onScreen(), vcl::clHighlight);
}

void TestVcl::gridRefusesCellsOutsideIt()
{
    vcl::TStringGrid grid;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.SetCells(7, 0, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.Cells(0, -1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.SetMarked(0, 7, true));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.Marked(-1, 0));
}

// What a screen reader finds of a text the grid tells: a notice of its own, unnamed and read-only,
// in a status line of the grid's, holding the words as its one text.
void TestVcl::announcementComesIntoViewInTheStatusLine()
{
    vcl::TStringGrid grid;
    NewNotices watch;
    const QString text = QStringLiteral("Colonne 4 : vide ; 6 cases libres.");
    grid.Announce(text);
    QCOMPARE(watch.Ids().size(), 1);
    QAccessibleInterface *notice = QAccessible::accessibleInterface(watch.Ids().first());
    QVERIFY(notice->isValid());
    QCOMPARE(notice->role(), QAccessible::Notification);
    QCOMPARE(notice->text(QAccessible::Name), QString());
    QVERIFY(notice->state().readOnly);
    QCOMPARE(notice->childCount(), 1);
    QAccessibleInterface *words = notice->child(0);
    QVERIFY(words);
    QCOMPARE(words->role(), QAccessible::StaticText);
    QCOMPARE(words->text(QAccessible::Name), text);
    QCOMPARE(words->text(QAccessible::Description), QString());
    QCOMPARE(words->childCount(), 0);
    QCOMPARE(words->parent(), notice);
    QCOMPARE(notice->indexOfChild(words), 0);
    QCOMPARE(notice->child(1), nullptr);
    QAccessibleInterface *statusLine = notice->parent();
    QVERIFY(statusLine);
    QCOMPARE(statusLine->role(), QAccessible::StatusBar);
    QCOMPARE(statusLine->childCount(), 0);
    QCOMPARE(statusLine->parent(), QAccessible::queryAccessibleInterface(&grid));
    QCOMPARE(notice->indexOfChild(statusLine), -1);
}

// The last few are kept for a reader that lags; older ones go, game after game.
void TestVcl::announcementsDoNotPileUp()
{
    vcl::TStringGrid grid;
    NewNotices watch;
    grid.Announce(QStringLiteral("Plateau vide."));
    QCOMPARE(watch.Ids().size(), 1);
    const QAccessible::Id first = watch.Ids().first();
    for (int move = 0; move < 8; ++move) {
        grid.Announce(QStringLiteral("Colonne %1 : vide ; 6 cases libres.").arg(move % 7 + 1));
    }
    QVERIFY(QAccessible::accessibleInterface(first));
    for (int move = 0; move < 100; ++move) {
        grid.Announce(QStringLiteral("Colonne %1 : vide ; 6 cases libres.").arg(move % 7 + 1));
    }
    QCOMPARE(QAccessible::accessibleInterface(first), nullptr);
}

// Positions count from inside the 2-pixel edge. A pointer captured by a press reports positions
// beyond the grid, left of X = 0 too.
void TestVcl::gridReportsClientPositions()
{
    ShownGrid shown;
    QSignalSpy moves(shown.grid, &vcl::TStringGrid::OnMouseMove);
    QSignalSpy presses(shown.grid, &vcl::TStringGrid::OnMouseDown);

    QTest::mouseMove(shown.grid, QPoint(52, 30));
    QTest::mousePress(shown.grid, Qt::RightButton, {}, QPoint(2, 30));

    QTRY_VERIFY(!moves.isEmpty());
    QCOMPARE(moves.last().at(0).toInt(), 50);
    QCOMPARE(moves.last().at(1).toInt(), 28);
    QCOMPARE(presses.size(), 1);
    QCOMPARE(presses.first().at(0).value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(presses.first().at(1).toInt(), 0);
    QCOMPARE(presses.first().at(2).toInt(), 28);

    const QPoint outside(-5, 30);
    QMouseEvent captured(QEvent::MouseMove, outside, shown.grid->mapToGlobal(outside), Qt::NoButton,
                         Qt::RightButton, {});
    QCoreApplication::sendEvent(shown.grid, &captured);
    QCOMPARE(moves.last().at(0).toInt(), -7);
}

void TestVcl::gridEdgeIsNotTheBoard_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("left, outer line") << QPoint(0, 100);
    QTest::newRow("left, inner line") << QPoint(1, 100);
    QTest::newRow("top") << QPoint(100, 1);
    QTest::newRow("right") << QPoint(337, 100);
    QTest::newRow("bottom, inner line") << QPoint(100, 288);
    QTest::newRow("bottom, outer line") << QPoint(100, 289);
    QTest::newRow("corner") << QPoint(338, 289);
}

// The edge is the grid's frame, not part of its client area: it reports neither presses nor
// pointer moves.
void TestVcl::gridEdgeIsNotTheBoard()
{
    QFETCH(QPoint, at);
    ShownGrid shown;
    QSignalSpy moves(shown.grid, &vcl::TStringGrid::OnMouseMove);
    QSignalSpy presses(shown.grid, &vcl::TStringGrid::OnMouseDown);

    QTest::mouseMove(shown.grid, at);
    QTest::mouseClick(shown.grid, Qt::LeftButton, {}, at);
    QTest::mouseDClick(shown.grid, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();

    QCOMPARE(presses.size(), 0);
    QCOMPARE(moves.size(), 0);
}

void TestVcl::doubleClickIsTwoPresses()
{
    ShownGrid shown;
    QSignalSpy presses(shown.grid, &vcl::TStringGrid::OnMouseDown);
    const QPoint at(100, 100);
    QTest::mousePress(shown.grid, Qt::LeftButton, {}, at);
    QTest::mouseRelease(shown.grid, Qt::LeftButton, {}, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, shown.grid->mapToGlobal(at), Qt::LeftButton,
                       Qt::LeftButton, {});
    QCoreApplication::sendEvent(shown.grid, &second);
    QCOMPARE(presses.size(), 2);
}

void TestVcl::refreshPaintsBeforeReturning()
{
    ShownGrid shown;
    QCoreApplication::processEvents();
    PaintRecorder recorder(*shown.grid);

    shown.grid->SetCells(0, 0, QStringLiteral(" O"));
    shown.grid->SetCells(0, 1, QStringLiteral(" X"));
    shown.panel.Refresh();

    QCOMPARE(recorder.Paints.size(), 1);
    QCOMPARE(recorder.Paints.first(),
             QRegion(shown.grid->CellRect(0, 0)) + shown.grid->CellRect(0, 1));
}

void TestVcl::editReportsOneReleaseForAHeldKey()
{
    vcl::TEdit edit;
    QSignalSpy releases(&edit, &vcl::TEdit::OnKeyUp);
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a"), repeat > 0);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, {}, QStringLiteral("a"), repeat < 2);
        QCoreApplication::sendEvent(&edit, &press);
        QCoreApplication::sendEvent(&edit, &release);
    }
    QCOMPARE(edit.text(), QStringLiteral("aaa"));
    QCOMPARE(releases.size(), 1);
    QCOMPARE(releases.first().first().value<QObject *>(), &edit);
}

void TestVcl::handlerExceptionIsReported_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("text");
    QTest::newRow("standard exception") << true << "Grid index out of range";
    QTest::newRow("any other exception") << false << "Unknown error";
}

void TestVcl::handlerExceptionIsReported()
{
    QFETCH(bool, standard);
    QFETCH(QString, text);
    MessageBoxWatcher watcher;
    bool carriedOn = false;
    vcl::Guard([standard] {
        if (standard) {
            throw std::runtime_error("Grid index out of range");
        }
        throw 42;
    });
    vcl::Guard([&] { carriedOn = true; });
    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, text);
    QCOMPARE(watcher.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(watcher.Messages[0].Title, QStringLiteral("tst_vcl"));
    QVERIFY(carriedOn);
}

void TestVcl::boxTellsARepeatedKeyFromAFreshPress_data()
{
    QTest::addColumn<quint64>("releasedAt");
    QTest::addColumn<quint64>("pressedAt");
    QTest::addColumn<bool>("markedAsRepeat");
    QTest::addColumn<bool>("dismisses");
    QTest::newRow("pressed again") << quint64(380) << quint64(900) << false << true;
    QTest::newRow("repeated at one moment") << quint64(380) << quint64(380) << false << false;
    QTest::newRow("marked as a repeat") << quint64(380) << quint64(900) << true << false;
    QTest::newRow("no moment given") << quint64(0) << quint64(0) << false << true;
}

// Return, held down as the box opened, is let go and pressed on the box: a fresh press dismisses
// it, the keyboard's repeat of the held key does not. A press whose moment the window system does
// not give cannot be told a repeat and counts as fresh.
void TestVcl::boxTellsARepeatedKeyFromAFreshPress()
{
    QFETCH(quint64, releasedAt);
    QFETCH(quint64, pressedAt);
    QFETCH(bool, markedAsRepeat);
    QFETCH(bool, dismisses);
    MessageBoxWatcher watcher;
    bool dismissed = false;
    watcher.WhileOpen = [&](QMessageBox &box) {
        QWidget *focus = box.focusWidget() ? box.focusWidget() : &box;
        const auto send = [focus](QEvent::Type type, quint64 at, bool autoRepeat) {
            QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
            key.setTimestamp(at);
            QSpontaneKeyEvent::setSpontaneous(&key);
            qApp->notify(focus, &key);
        };
        send(QEvent::KeyRelease, releasedAt, false);
        send(QEvent::KeyPress, pressedAt, markedAsRepeat);
        dismissed = !box.isVisible();
    };
    vcl::ShowMessage(QStringLiteral("Joueur 1\r\nis the winner !"));
    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(dismissed, dismisses);
}

void TestVcl::boxEndsAtAKeyPressedOnIt_data()
{
    QTest::addColumn<Qt::Key>("key");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        QTest::newRow(qPrintable(QKeySequence(key).toString())) << key;
    }
}

// A key pressed and let go on the open box ends it, as the window system hands the key to the box's
// window, which passes it on to the focused button. The user presses it once the box has the
// keyboard: until then Space, which only the button takes, would reach the box itself.
void TestVcl::boxEndsAtAKeyPressedOnIt()
{
    QFETCH(Qt::Key, key);
    MessageBoxWatcher watcher;
    bool dismissed = false;
    watcher.WhileOpen = [&](QMessageBox &box) {
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTest::keyClick(box.windowHandle(), key);
        dismissed = !box.isVisible();
    };
    vcl::ShowMessage(QStringLiteral("PARTIE NULLE !"));
    QCOMPARE(watcher.Messages.size(), 1);
    QVERIFY(dismissed);
}

void TestVcl::randomStaysInRange()
{
    vcl::TRuntime system;
    system.Randomize();
    std::set<int> seen;
    for (int draw = 0; draw < 200; ++draw) {
        seen.insert(system.Random(2));
    }
    QCOMPARE(seen, (std::set<int> {0, 1}));
    QCOMPARE(system.Random(1), 0);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, system.Random(0));
}

// Each start of the program draws afresh: the first players of its games are not the same run
// every time.
void TestVcl::randomizeDrawsAfresh()
{
    std::vector<int> draws[2];
    for (std::vector<int> &run : draws) {
        vcl::TRuntime system;
        system.Randomize();
        for (int draw = 0; draw < 64; ++draw) {
            run.push_back(system.Random(1000));
        }
    }
    QVERIFY(draws[0] != draws[1]);
}

QTEST_MAIN(TestVcl)
#include "tst_vcl.moc"
