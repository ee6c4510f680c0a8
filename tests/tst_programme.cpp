// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real X window: a whole game played with the pointer and the keyboard
// through xdotool, each step checked from the X server's screen. The program's path comes in
// OMSEL_PROGRAM; the test runs on its own Xvfb server, with no window manager. Screenshots go to
// screenshots/ in the working directory, named by step.

#include "GameScreen.h"
#include "HeldProgram.h"
#include "ScreenGame.h"
#include "XWindow.h"

#include "ui/Version.h"
#include "vcl/Forms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr QPoint ExpectedPlace(294, 118);

using Icon = QMap<int, QImage>;

// The icon file's images as a window system shows them: the deepest of each size.
Icon IconFileImages(const QString &path)
{
    QImageReader reader(path, "ico");
    Icon images;
    for (int index = 0; index < reader.imageCount(); ++index) {
        reader.jumpToImage(index);
        const QImage image = reader.read();
        const QImage &kept = images[image.width()];
        if (kept.isNull() || image.depth() > kept.depth()) {
            images[image.width()] = image;
        }
    }
    for (QImage &image : images) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return images;
}

// The images a window gives the window system as its icon (_NET_WM_ICON: width, height, then
// the pixels, for each image).
Icon WindowIconImages(const XWindow &window)
{
    const QList<quint32> data = window.Property("_NET_WM_ICON", "CARDINAL");
    Icon images;
    for (qsizetype at = 0; data.size() - at >= 2;) {
        const int width = int(data[at]), height = int(data[at + 1]);
        if (data.size() - at - 2 < qint64(width) * height) {
            break;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        std::memcpy(image.bits(), data.constData() + at + 2, size_t(width) * height * 4);
        images[width] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        at += 2 + qint64(width) * height;
    }
    return images;
}

// The mark Qt's Fusion style puts on an OK button, at the size a button draws it.
QImage FusionOkMark()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const int size = fusion->pixelMetric(QStyle::PM_ButtonIconSize);
    return fusion->standardIcon(QStyle::SP_DialogOkButton)
            .pixmap(size)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
}

// The image-format plugins loaded into a process, from its memory map.
QStringList LoadedImagePlugins(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("(%1 cannot be read)").arg(maps.fileName())};
    }
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains("/imageformats/") && !plugins.contains(path)) {
            plugins.append(path);
        }
    }
    return plugins;
}

} // namespace

class TestProgramme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startState();
    void windowShowsTheProgramIcon();
    void namesAreTyped();
    void newGameBlinksAboveThePointer();
    void fullGameToAWin();
    void winnerIsAnnounced();
    void noMoveAfterTheGame();
    void heldKeysPlayOnceAndLeaveTheBoxOpen();
    void pressesDuringTheLastFallLeaveTheBoxOpen();
    void boxOpensOverTheWindowWhereItIsNow();
    void winningTokenMarksBothLines();
    void drawMarksNothing();
    void closeRequestEndsTheProgram();
    void cleanupTestCase();

private:
    using Check = XWindow::Check;

    QProcess FProgram;
    XWindow FWindow;
    bool FFailed = false;

    // The game, and the players' names.
    ScreenGame FGame {FWindow};
    const QString FName1 = QStringLiteral("Alice");
    const QString FName2 = QStringLiteral("Bob");
    // Where the first end-of-game box opened, over the window in its first place.
    QRect FBoxPlace;
};

// Starts the program and finds its window, with its caption, size and place.
void TestProgramme::initTestCase()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    QVERIFY2(!program.isEmpty(), "OMSEL_PROGRAM does not name the program");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is not an executable"));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));

    QDir shots(QDir::current().filePath(QStringLiteral("screenshots")));
    shots.removeRecursively();
    QVERIFY(QDir::current().mkpath(QStringLiteral("screenshots")));
    FWindow.SaveShotsIn(shots);

    FProgram.setProcessChannelMode(QProcess::MergedChannels);
    FProgram.start(program, {});
    QVERIFY2(FProgram.waitForStarted(), qPrintable(FProgram.errorString()));
    FWindow.Gone = WhenEnded(FProgram);

    X_VERIFY(FWindow.Find(GameCaption(), WindowTimeout));
    QCOMPARE(FWindow.Caption(), GameCaption());
    QCOMPARE(FWindow.Geometry().size(), GameClientSize);
    QCOMPARE(FWindow.Geometry().topLeft(), ExpectedPlace);
}

void TestProgramme::init()
{
    if (FFailed) {
        QSKIP("An earlier step failed, so the program's state is not known");
    }
}

void TestProgramme::cleanup()
{
    if (QTest::currentTestFailed()) {
        FFailed = true;
        FWindow.Save(FWindow.Shot(), QStringLiteral("failure"));
    }
}

// Before any game: an empty board under a pale drop row, the default names, and no token
// blinking, watched for two blink periods (1.25 s each), with the pointer over the board.
void TestProgramme::startState()
{
    const auto empty = [](const QImage &image) {
        QString why = Mismatch(ReadGrid(image), Board {}, EmptyDropRow());
        const QRect band(GridClient, QSize(Columns * ColumnPitch - 1, RowPitch));
        const int notPale = PixelsOtherThan(image, band, DropRowColour);
        if (notPale > 0) {
            why += QStringLiteral("\n%1 pixels of the drop row are not pale yellow").arg(notPale);
        }
        const QPoint line = GridClient + QPoint(CellSize.width(), RowPitch + 10);
        if ((image.pixel(line) | 0xff000000u) != LineColour) {
            why += QStringLiteral("\nno grid line between the first two columns");
        }
        return why;
    };
    QImage image;
    X_VERIFY(FWindow.WaitUntil(empty, &image, {}, WindowTimeout));
    FWindow.Save(image, QStringLiteral("start"));
    for (const auto &[box, name] : {std::pair(NameBox1, QStringLiteral("Joueur 1")),
                                    std::pair(NameBox2, QStringLiteral("Joueur 2"))}) {
        const QString why = NameBoxMismatch(image, box, name);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    X_VERIFY(FWindow.MoveTo(OverColumn(2)));
    X_VERIFY(FWindow.StaysSo(empty, 2600));
}

void TestProgramme::windowShowsTheProgramIcon()
{
    const Icon shown = WindowIconImages(FWindow);
    const Icon file = IconFileImages(qEnvironmentVariable("OMSEL_ICON"));
    QCOMPARE(shown.keys(), file.keys());
    for (int size : file.keys()) {
        QVERIFY2(shown[size] == file[size], qPrintable(QStringLiteral("%1 px").arg(size)));
    }
}

// Each name is typed into its box as a user would: a click into it, all selected, the new name
// typed. A box is read once the focus has left it, so that no caret shows.
void TestProgramme::namesAreTyped()
{
    X_VERIFY(FWindow.ClickAt(NameBox1.center()));
    X_VERIFY(FWindow.Key(QStringLiteral("ctrl+a")));
    X_VERIFY(FWindow.Type(FName1));

    X_VERIFY(FWindow.ClickAt(NameBox2.center()));
    QImage image;
    const auto name1
            = [this](const QImage &shown) { return NameBoxMismatch(shown, NameBox1, FName1); };
    X_VERIFY(FWindow.WaitUntil(name1, &image));
    FWindow.Save(image, QStringLiteral("first-name-typed"));

    X_VERIFY(FWindow.Key(QStringLiteral("ctrl+a")));
    X_VERIFY(FWindow.Type(FName2));
}

// The new-game button starts a game: the player to move sees a token blink above the column
// under the pointer, shown, hidden and shown again, and follow the pointer to another column.
void TestProgramme::newGameBlinksAboveThePointer()
{
    X_VERIFY(FWindow.ClickAt(NewGameButton.center()));
    QImage image;
    const auto name2
            = [this](const QImage &shown) { return NameBoxMismatch(shown, NameBox2, FName2); };
    X_VERIFY(FWindow.WaitUntil(name2, &image));
    const QString name1 = NameBoxMismatch(image, NameBox1, FName1);
    QVERIFY2(name1.isEmpty(), qPrintable(name1));
    FWindow.Save(image, QStringLiteral("names-typed-and-new-game"));

    // The token may show above another column until the pointer's move is handled; then who
    // moves first shows in its letter.
    const auto shown = [this](int column, QList<Token> tokens) -> Check {
        return [this, column, tokens](const QImage &screen) {
            const Grid grid = ReadGrid(screen);
            for (const Token token : tokens) {
                if (Mismatch(grid, FGame.Shown, Showing(column, token)).isEmpty()) {
                    return QString();
                }
            }
            return QStringLiteral("no token shows above column %1 alone\n%2")
                    .arg(column)
                    .arg(Describe(grid));
        };
    };
    const auto hidden = [this](int column) -> Check {
        return [this, column](const QImage &screen) {
            return Mismatch(ReadGrid(screen), FGame.Shown, EmptyDropRow()).isEmpty()
                    ? QString()
                    : QStringLiteral("the token above column %1 still shows").arg(column);
        };
    };
    const auto only = [this](DropRow drop) -> Check {
        return [this, drop](const QImage &screen) {
            return Mismatch(ReadGrid(screen), FGame.Shown, drop);
        };
    };

    X_VERIFY(FWindow.MoveTo(OverColumn(1)));
    X_VERIFY(FWindow.WaitUntil(shown(1, {Token::X, Token::O}), &image,
                               only(Hovering({Token::X, Token::O}))));
    const Token first = ReadGrid(image)[1][0];
    FGame.First = first == Token::X ? 1 : 2;
    qInfo("Player %d (%c) moves first", FGame.First, Letter(first));
    FWindow.Save(image, QStringLiteral("token-shown-above-column-1"));

    X_VERIFY(FWindow.WaitUntil(hidden(1), &image, only(Blinking(1, first))));
    FWindow.Save(image, QStringLiteral("token-hidden-above-column-1"));
    X_VERIFY(FWindow.WaitUntil(shown(1, {first}), nullptr, only(Blinking(1, first))));

    X_VERIFY(FWindow.MoveTo(OverColumn(5)));
    X_VERIFY(FWindow.WaitUntil(shown(5, {first}), &image, only(Hovering({first}))));
    FWindow.Save(image, QStringLiteral("token-moved-above-column-5"));
    X_VERIFY(FWindow.WaitUntil(hidden(5), nullptr, only(Blinking(5, first))));
    X_VERIFY(FWindow.WaitUntil(shown(5, {first}), nullptr, only(Blinking(5, first))));
}

// The first player stacks tokens in column 0, the other in column 2, until the first has four
// in a column.
void TestProgramme::fullGameToAWin()
{
    QVERIFY(FGame.First == 1 || FGame.First == 2);
    const QList<int> moves {0, 2, 0, 2, 0, 2, 0};
    for (qsizetype move = 0; move < moves.size(); ++move) {
        X_VERIFY(FGame.Play(moves[move],
                            move + 1 == moves.size() ? ScreenGame::Then::Wins
                                                     : ScreenGame::Then::Lands));
    }
}

// The game ends with a message box captioned with the application's title, naming the winner,
// the first player; once it is dismissed, the whole board shows the game's end.
void TestProgramme::winnerIsAnnounced()
{
    XWindow box;
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    const QRect place = box.Geometry();
    FBoxPlace = place;

    // Its text: the winner's name on its first line, then "is the winner !", in the
    // application's font; the text is read once the box is drawn.
    const QString winner = FGame.First == 1 ? FName1 : FName2;
    const QString loser = FGame.First == 1 ? FName2 : FName1;
    const QString line = QStringLiteral("is the winner !");
    const QFont font = QGuiApplication::font();
    double winnerMatch = 255;
    double lineMatch = 255;
    QImage shown;
    QElapsedTimer clock;
    clock.start();
    do {
        QTest::qWait(50);
        shown = XWindow::Screen(place);
        const QRgb background = CommonColour(shown);
        winnerMatch = BestMatch(shown, DrawnText(winner, font, background));
        lineMatch = BestMatch(shown, DrawnText(line, font, background));
    } while ((winnerMatch > SameText || lineMatch > SameText) && clock.elapsed() < ScreenTimeout);
    FWindow.Save(XWindow::Screen(FWindow.Geometry().united(place)),
                 QStringLiteral("winner-message"));
    FWindow.Save(shown, QStringLiteral("winner-message-box"));
    QVERIFY2(winnerMatch <= SameText,
             qPrintable(QStringLiteral("\"%1\" is not in the box (difference %2)")
                                .arg(winner)
                                .arg(winnerMatch)));
    QVERIFY2(lineMatch <= SameText,
             qPrintable(QStringLiteral("\"%1\" is not in the box (difference %2)")
                                .arg(line)
                                .arg(lineMatch)));
    const double loserMatch = BestMatch(shown, DrawnText(loser, font, CommonColour(shown)));
    QVERIFY2(loserMatch > SameText,
             qPrintable(QStringLiteral("the loser, \"%1\", is in the box").arg(loser)));
    // Its OK button carries the style's mark, read without any image-format plugin: one
    // loaded for the box would stay in memory all evening.
    const double markMatch = BestMatch(shown, FusionOkMark());
    QVERIFY2(markMatch <= SameText,
             qPrintable(QStringLiteral("no OK mark in the box (difference %1)").arg(markMatch)));
    const QStringList plugins = LoadedImagePlugins(FProgram.processId());
    QVERIFY2(plugins.isEmpty(),
             qPrintable(QStringLiteral("image-format plugins loaded: ") + plugins.join(u' ')));

    // The winning line stands out on the board beside the box, and stays so once it is gone.
    const Marks column0 {".......", ".......", "#......", "#......", "#......", "#......"};
    QCOMPARE(MarksOfTheLines(FGame.Shown), column0);
    const QRect underTheBox = box.Frame().translated(-FWindow.Geometry().topLeft());
    X_VERIFY(FWindow.WaitUntil(
            [&](const QImage &screen) { return MarksMismatch(screen, column0, underTheBox); }));

    X_VERIFY(DismissBox(box));
    QCOMPARE(XWindow::Named(GameCaption()), QList<xcb_window_t> {FWindow.Id()});

    QImage image;
    X_VERIFY(FWindow.WaitUntil(FGame.FinalBoard(), &image));
    FWindow.Save(image, QStringLiteral("after-the-message"));
}

// With no game running, clicks on the board change nothing. The clicks are known to have been
// handled once a later action shows: a character typed into a name box, shown without a caret
// once the second click has taken the focus from the box. Events are handled in order, and a
// falling token would have been drawn before the box.
void TestProgramme::noMoveAfterTheGame()
{
    X_VERIFY(FWindow.ClickAt(OverColumn(1)));
    X_VERIFY(FWindow.ClickAt(NameBox2.center()));
    X_VERIFY(FWindow.Key(QStringLiteral("End")));
    X_VERIFY(FWindow.Type(QStringLiteral("2")));
    X_VERIFY(FWindow.ClickAt(OverColumn(6)));

    const XWindow::Check unchanged = FGame.FinalBoard();
    const auto typed = [this](const QImage &screen) {
        return NameBoxMismatch(screen, NameBox2, FName2 + QLatin1Char('2'));
    };
    QImage image;
    X_VERIFY(FWindow.WaitUntil(typed, &image, unchanged));
    FWindow.Save(image, QStringLiteral("clicks-after-the-game"));
    X_VERIFY(FWindow.StaysSo(unchanged, 1500));
}

// A key held over the board drops one token, however long the keyboard repeats it. Return held
// through the move that wins, and after the box has opened, leaves the box open; a fresh press
// dismisses it.
void TestProgramme::heldKeysPlayOnceAndLeaveTheBoxOpen()
{
    X_VERIFY(FGame.Start());
    // The click gives the board the keyboard focus.
    X_VERIFY(FGame.Play(0));
    X_VERIFY(FGame.Play(0, {QStringLiteral("keydown"), QStringLiteral("space")}));
    const auto unchanged = [this](const QImage &screen) {
        return Mismatch(ReadGrid(screen), FGame.Shown, Blinking(0, TokenOf(FGame.First)));
    };
    const QString heldInVain = FWindow.StaysSo(unchanged, 2500);
    X_VERIFY(FWindow.Release(QStringLiteral("space")));
    X_VERIFY(heldInVain);
    FWindow.Save(FWindow.Shot(), QStringLiteral("space-held-over-column-0"));

    for (const int column : {1, 1, 2, 2}) {
        X_VERIFY(FGame.Play(column));
    }
    X_VERIFY(FGame.Play(3, {QStringLiteral("keydown"), QStringLiteral("Return")},
                        ScreenGame::Then::Returns));
    XWindow box;
    const QString found = box.Find(BoxCaption(), ScreenTimeout);
    const QString openWhileHeld = found.isEmpty() ? BoxStaysOpen(1500) : found;
    X_VERIFY(FWindow.Release(QStringLiteral("Return")));
    X_VERIFY(openWhileHeld);
    X_VERIFY(BoxStaysOpen(500));
    X_VERIFY(DismissBox(box));
    X_VERIFY(FWindow.WaitUntil(FGame.FinalBoard()));
}

// Keys pressed, and clicks made where the box then opens, while the winning token falls: the
// box stays open. The program is held still from just before the winning click until every
// press has reached the X server, so that all of them come before the box, however busy the
// machine.
void TestProgramme::pressesDuringTheLastFallLeaveTheBoxOpen()
{
    QVERIFY(FBoxPlace.isValid());
    X_VERIFY(FGame.Start());
    for (const int column : {0, 0, 1, 1, 2, 2}) {
        X_VERIFY(FGame.Play(column));
    }
    QStringList steps {QStringLiteral("click"),  QStringLiteral("1"),   QStringLiteral("key"),
                       QStringLiteral("Return"), QStringLiteral("key"), QStringLiteral("space")};
    const int y = FBoxPlace.bottom() - FBoxPlace.height() / 4;
    for (const int x : {FBoxPlace.left() + FBoxPlace.width() / 4, FBoxPlace.center().x(),
                        FBoxPlace.right() - FBoxPlace.width() / 4}) {
        steps << QStringLiteral("mousemove") << QString::number(x) << QString::number(y)
              << QStringLiteral("click") << QStringLiteral("1");
    }
    std::optional<HeldProgram> held;
    const auto hold = [&] { return held.emplace(FProgram.processId()).Held(); };
    // xdotool ends once the X server has taken in its steps.
    X_VERIFY(FGame.Play(3, steps, ScreenGame::Then::Returns, hold));
    X_VERIFY(held->Resume());
    XWindow box;
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    X_VERIFY(BoxStaysOpen(1500));
    X_VERIFY(DismissBox(box));
}

// The user switches to another window and moves the game's window while the winning token
// falls: the box still belongs to the game's window and opens centred over its new place. The
// program is held still from just before the winning click until the window stands at its new
// place, so that the switch and the move come before the box, however busy the machine.
void TestProgramme::boxOpensOverTheWindowWhereItIsNow()
{
    QVERIFY(FBoxPlace.isValid());
    X_VERIFY(FGame.Start());
    for (const int column : {0, 0, 1, 1, 2, 2}) {
        X_VERIFY(FGame.Play(column));
    }
    QWindow elsewhere;
    elsewhere.setGeometry(1000, 850, 120, 80);
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    const QPoint firstPlace = FWindow.Geometry().topLeft();
    const QPoint moved = firstPlace + QPoint(-150, 200);
    std::optional<HeldProgram> held;
    const auto hold = [&] { return held.emplace(FProgram.processId()).Held(); };
    X_VERIFY(FGame.Play(3,
                        {QStringLiteral("click"), QStringLiteral("1"),
                         QStringLiteral("windowfocus"), QString::number(elsewhere.winId()),
                         QStringLiteral("windowmove"), QString::number(FWindow.Id()),
                         QString::number(moved.x()), QString::number(moved.y())},
                        ScreenGame::Then::Returns, hold));
    // The X server handles the steps in turn: once the window stands at its new place, the
    // keyboard has gone to the other window too.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return FWindow.Locate().isEmpty() && FWindow.Geometry().topLeft() == moved;
                     },
                     ScreenTimeout),
             "The game's window did not move");
    X_VERIFY(held->Resume());
    XWindow box;
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    X_VERIFY(FWindow.Find(GameCaption(), ScreenTimeout));
    const QRect window = FWindow.Geometry();
    FWindow.Save(XWindow::Screen(window.united(box.Geometry())),
                 QStringLiteral("box-over-the-moved-window"));
    QCOMPARE(window.topLeft(), moved);
    QCOMPARE(box.Property("WM_TRANSIENT_FOR", "WINDOW"), QList<quint32> {FWindow.Id()});
    // Qt places a box a little off the exact centre: the same offset as over the first place.
    const QPoint off = box.Geometry().center() - window.center();
    const QPoint first = FBoxPlace.center() - QRect(firstPlace, GameClientSize).center();
    QVERIFY2((off - first).manhattanLength() <= 1,
             qPrintable(QStringLiteral("the box's centre is %1, %2 pixels off the window's, the "
                                       "first box's %3, %4")
                                .arg(off.x())
                                .arg(off.y())
                                .arg(first.x())
                                .arg(first.y())));
    X_VERIFY(DismissBox(box));
}

// The first player's last token tops a column of four and ends a diagonal: both lines stand out,
// and the next game clears them. It falls in column 0, which the box leaves in view.
void TestProgramme::winningTokenMarksBothLines()
{
    X_VERIFY(FGame.Start());
    const QList<int> moves {0, 1, 0, 1, 1, 2, 2, 6, 3, 6, 0, 6, 0};
    for (qsizetype move = 0; move < moves.size(); ++move) {
        X_VERIFY(FGame.Play(moves[move],
                            move + 1 == moves.size() ? ScreenGame::Then::Wins
                                                     : ScreenGame::Then::Lands));
    }
    QCOMPARE(MarksOfTheLines(FGame.Shown),
             Marks({".......", ".......", "#......", "##.....", "#.#....", "#..#..."}));
    XWindow box;
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    X_VERIFY(DismissBox(box));
    QImage image;
    X_VERIFY(FWindow.WaitUntil(FGame.FinalBoard(), &image));
    FWindow.Save(image, QStringLiteral("two-lines-marked"));

    X_VERIFY(FGame.Start());
}

// A whole board filled without a line of four, the last token in column 0, which the box leaves
// in view: no cell is marked, with the box up or after it.
void TestProgramme::drawMarksNothing()
{
    X_VERIFY(FGame.Start());
    const QList<int> moves {5, 4, 5, 0, 6, 2, 4, 5, 5, 0, 4, 1, 1, 0, 4, 5, 6, 5, 3, 1, 1,
                            2, 2, 6, 2, 6, 6, 3, 6, 2, 0, 3, 0, 3, 3, 4, 3, 1, 4, 2, 1, 0};
    for (qsizetype move = 0; move < moves.size(); ++move) {
        X_VERIFY(FGame.Play(moves[move],
                            move + 1 == moves.size() ? ScreenGame::Then::Wins
                                                     : ScreenGame::Then::Lands));
    }
    QCOMPARE(MarksOfTheLines(FGame.Shown), NoMarks());
    XWindow box;
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    const QRect underTheBox = box.Frame().translated(-FWindow.Geometry().topLeft());
    X_VERIFY(FWindow.StaysSo(
            [&](const QImage &screen) { return MarksMismatch(screen, NoMarks(), underTheBox); },
            500));
    X_VERIFY(DismissBox(box));
    QImage image;
    X_VERIFY(FWindow.WaitUntil(FGame.FinalBoard(), &image));
    FWindow.Save(image, QStringLiteral("draw"));
}

// A close request, as a window manager sends when the window's close button is pressed, ends
// the program normally.
void TestProgramme::closeRequestEndsTheProgram()
{
    X_VERIFY(FWindow.SendCloseRequest());
    QVERIFY2(FProgram.waitForFinished(ExitTimeout),
             "The program did not end after the close request");
    QCOMPARE(FProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProgram.exitCode(), 0);
}

// Ends the program if a failed step left it running, and shows what it printed.
void TestProgramme::cleanupTestCase()
{
    if (FProgram.state() != QProcess::NotRunning) {
        FProgram.kill();
        FProgram.waitForFinished();
    }
    const QByteArray output = FProgram.readAll();
    if (!output.isEmpty()) {
        qInfo("The program's output:\n%s", output.constData());
    }
}

QTEST_MAIN(TestProgramme)
#include "tst_programme.moc"
