// SPDX-License-Identifier: GPL-3.0-or-later
// The window under any sequence of inputs: long runs of random events at any speed, hostile
// names, faults raised inside handlers, closing in the middle of a game and bursts of presses,
// with time and the random draw under the test's control.

#include "FakeRuntime.h"
#include "GameWindow.h"
#include "MessageBoxWatcher.h"

#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr int Columns = TPlateau::Colonnes;
constexpr int Rows = TPlateau::Lignes;
constexpr int TokensPerPlayer = 21;
constexpr int GridEdge = vcl::TStringGrid::BorderWidth;
constexpr milliseconds MoveGap = 100ms;
constexpr int Timeout = 30'000;

// Cells by [column][row], row 0 at the top; 0 is empty, 1 and 2 the players' tokens, -1 a cell
// the grid shows as anything else.
using Board = std::array<std::array<int, Rows>, Columns>;

QString WinnerMessage(const QString &name)
{
    return name + QStringLiteral("\r\nis the winner !");
}

QString DrawMessage()
{
    return QStringLiteral("PARTIE NULLE !");
}

// Text with its control and format characters written out, for a report.
QString Visible(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        const bool invisible
                = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        shown += invisible ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'))
                           : QString(c);
    }
    return shown;
}

Board BoardOf(const TPlateau &plateau)
{
    Board board {};
    for (int col = 0; col < Columns; ++col) {
        for (int row = 0; row < Rows; ++row) {
            board[col][row] = plateau.Case(col, row);
        }
    }
    return board;
}

// The board as the grid shows it, below its drop row.
Board BoardShown(const vcl::TStringGrid &grid)
{
    Board board {};
    for (int col = 0; col < Columns; ++col) {
        for (int row = 0; row < Rows; ++row) {
            const QString text = grid.Cells(col, row + 1);
            board[col][row] = text.isEmpty() ? 0
                    : text == TexteDuPion(1) ? 1
                    : text == TexteDuPion(2) ? 2
                                             : -1;
        }
    }
    return board;
}

QStringList Picture(const Board &board)
{
    QStringList picture;
    for (int row = 0; row < Rows; ++row) {
        QString line;
        for (int col = 0; col < Columns; ++col) {
            const int cell = board[col][row];
            line += cell >= 0 && cell <= 2 ? QStringLiteral(".XO").at(cell) : QChar(u'?');
        }
        picture.append(line);
    }
    return picture;
}

int TokensOf(const Board &board, int player)
{
    int count = 0;
    for (const auto &column : board) {
        count += static_cast<int>(std::count(column.begin(), column.end(), player));
    }
    return count;
}

// The lowest empty row of a column, -1 when it is full.
int LandingRow(const Board &board, int column)
{
    for (int row = Rows - 1; row >= 0; --row) {
        if (board[column][row] == 0) {
            return row;
        }
    }
    return -1;
}

struct LineOfFour
{
    int Player;
    std::array<QPoint, 4> Cells;
};

// Every run of four cells of one player, across, down or diagonally, found by scanning the
// whole board: a referee of its own, apart from the program's rules.
QList<LineOfFour> LinesOfFour(const Board &board)
{
    static constexpr std::array<QPoint, 4> steps {{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
    QList<LineOfFour> lines;
    for (int col = 0; col < Columns; ++col) {
        for (int row = 0; row < Rows; ++row) {
            for (const QPoint step : steps) {
                LineOfFour line {board[col][row], {}};
                bool whole = line.Player > 0;
                for (int k = 0; k < 4 && whole; ++k) {
                    line.Cells[k] = QPoint(col, row) + k * step;
                    const QPoint cell = line.Cells[k];
                    whole = cell.x() >= 0 && cell.x() < Columns && cell.y() >= 0 && cell.y() < Rows
                            && board[cell.x()][cell.y()] == line.Player;
                }
                if (whole) {
                    lines.append(line);
                }
            }
        }
    }
    return lines;
}

// What any user would call broken, whatever came before: a token above a gap, tokens
// unaccounted for, a player to move who does not exist, a grid that does not show the board, a
// stray hover token.
QString SoundnessProblem(const TFMain &form, bool started)
{
    const TPlateau &plateau = *form.Plateau();
    const Board board = BoardOf(plateau);
    for (int col = 0; col < Columns; ++col) {
        for (int row = 1; row < Rows; ++row) {
            if (board[col][row - 1] != 0 && board[col][row] == 0) {
                return QStringLiteral("column %1 has a token above a gap:\n%2")
                        .arg(col)
                        .arg(Picture(board).join(u'\n'));
            }
        }
    }
    for (int player = 1; player <= 2; ++player) {
        const int left = started ? plateau.Joueur(player).PionsRestants() : TokensPerPlayer;
        if (TokensOf(board, player) != TokensPerPlayer - left) {
            return QStringLiteral("player %1 has %2 tokens on the board and %3 left")
                    .arg(player)
                    .arg(TokensOf(board, player))
                    .arg(left);
        }
    }
    const int mover = plateau.JoueurCourant();
    if (mover < 0 || mover > 2) {
        return QStringLiteral("player %1 is to move").arg(mover);
    }
    const Board shown = BoardShown(*form.StringGrid);
    if (shown != board) {
        return QStringLiteral("the grid shows\n%1\nwhile the board holds\n%2")
                .arg(Picture(shown).join(u'\n'), Picture(board).join(u'\n'));
    }
    for (int col = 0; col < Columns; ++col) {
        const QString hover = form.StringGrid->Cells(col, 0);
        if (!hover.isEmpty() && (col != plateau.Colonne() || hover != TexteDuPion(mover))) {
            return QStringLiteral("the drop row shows '%1' above column %2 while column %3 is "
                                  "selected and player %4 moves")
                    .arg(hover)
                    .arg(col)
                    .arg(plateau.Colonne())
                    .arg(mover);
        }
    }
    return {};
}

// How many pixels of a rectangle are dark, as a token's black strokes are.
int DarkPixels(const QImage &image, const QRect &rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    return dark;
}

// The messages shown since a count of them, as one line each; an error box is marked.
QStringList MessagesSince(const MessageBoxWatcher &watcher, qsizetype count)
{
    QStringList texts;
    for (qsizetype i = count; i < watcher.Messages.size(); ++i) {
        const ShownMessage &message = watcher.Messages[i];
        const QString error
                = message.Icon == QMessageBox::Critical ? QStringLiteral("error: ") : QString();
        texts.append(error + message.Text);
    }
    return texts;
}

// Finds moves played too soon after the previous one, from the pauses of each token's fall:
// a move starts at its first pause and ends with its last, on the run-time's clock. Only a
// press of a button or a key starts a new move, so these are counted as they reach the grid.
class FallWatch : public QObject
{
public:
    FallWatch(QWidget *grid, std::function<milliseconds()> clock) : FClock(std::move(clock))
    {
        grid->installEventFilter(this);
    }

    // Called once each pause of the given length has passed.
    void Paused(int length)
    {
        const milliseconds end = FClock();
        if (FMovePress != FPresses) {
            FMovePress = FPresses;
            ++FMoves;
            const milliseconds start = end - milliseconds(length);
            if (FLastEnd && start - *FLastEnd < MoveGap && FProblem.isEmpty()) {
                FProblem = QStringLiteral("a move started %1 ms after the previous one ended")
                                   .arg((start - *FLastEnd).count());
            }
        }
        FLastEnd = end;
    }

    int Presses() const { return FPresses; }
    int Moves() const { return FMoves; }
    const QString &Problem() const { return FProblem; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::KeyPress) {
            ++FPresses;
        }
        return false;
    }

private:
    std::function<milliseconds()> FClock;
    int FPresses = 0;
    int FMovePress = -1;
    int FMoves = 0;
    std::optional<milliseconds> FLastEnd;
    QString FProblem;
};

// Moves in these columns, a good while apart.
void Play(GameWindow &window, std::initializer_list<int> columns)
{
    for (const int column : columns) {
        window.PlayIn(column);
    }
}

quint32 SeedFromEnvironment()
{
    bool given = false;
    const uint seed = qEnvironmentVariableIntValue("OMSEL_SEED", &given);
    return given ? seed : 20'240'601u;
}

// Random inputs of every kind, drawn from a seed, each followed by a check that the game is
// sound and keeps its rules. The rules are followed here apart from the program's own state:
// who moves, the players' names, the selected column and when the last move ended.
class RandomPlay
{
public:
    RandomPlay(TFMain &form, FakeRuntime &runtime, MessageBoxWatcher &watcher, quint32 seed)
        : FForm(form),
          FRuntime(runtime),
          FWatcher(watcher),
          FRandom(seed),
          FFalls(form.StringGrid, [&runtime] { return runtime.MonotonicNow(); })
    {
        FRuntime.OnSleep = [this] {
            FFalls.Paused(FRuntime.Pauses.back());
            FRuntime.Pauses.clear();
        };
        FWatcher.WhileOpen = [this](QMessageBox &) { WhileAnnounced(); };
    }

    // Plays one input and tells what went wrong, if anything.
    QString Step()
    {
        const qsizetype shown = FWatcher.Messages.size();
        FExpectedMessage.reset();
        QString problem = Input();
        const QStringList messages = MessagesSince(FWatcher, shown);
        const QStringList expected
                = FExpectedMessage ? QStringList {*FExpectedMessage} : QStringList();
        if (problem.isEmpty() && messages != expected) {
            problem = QStringLiteral("expected the messages [%1], saw [%2]")
                              .arg(Visible(expected.join(u'|')), Visible(messages.join(u'|')));
        }
        const QString hidden
                = FForm.isVisible() ? QString() : QStringLiteral("the window is no longer shown");
        for (const QString &next : {FBoxProblem, hidden, SoundnessProblem(FForm, FStarted),
                                    RulesProblem(), FFalls.Problem()}) {
            if (problem.isEmpty()) {
                problem = next;
            }
        }
        return problem;
    }

    QString History() const { return QStringList(FHistory.begin(), FHistory.end()).join(u'\n'); }
    int Moves() const { return FFalls.Moves(); }
    int Games() const { return FGames; }
    qsizetype Announced() const { return FWatcher.Messages.size(); }

private:
    enum Kind {
        PointInGrid,
        PointOffGrid,
        PointBeyond,
        Press,
        DoublePress,
        GridKey,
        NewGame,
        Type,
        Paste,
        Erase,
        Navigate,
        Tick,
        Wait
    };

    QString Input()
    {
        auto &kinds = FMover != 0 ? FPlaying : FIdle;
        switch (kinds(FRandom)) {
        case PointInGrid:
            return PointInsideGrid();
        case PointOffGrid:
            return PointOutsideGrid();
        case PointBeyond:
            return PointBeyondWindow();
        case Press:
            return PressGrid(false);
        case DoublePress:
            return PressGrid(true);
        case GridKey:
            return KeyOnGrid();
        case NewGame:
            return ClickNewGame();
        case Type:
            return TypeText();
        case Paste:
            return PasteText();
        case Erase:
            return EraseText();
        case Navigate:
            return MoveInText();
        case Tick:
            FForm.TimerTimer(FForm.Timer);
            Note(QStringLiteral("timer tick"));
            return {};
        default: {
            const milliseconds step(Draw(0, 300));
            FRuntime.Advance(step);
            Note(QStringLiteral("%1 ms pass").arg(step.count()));
            return {};
        }
        }
    }

    QString PointInsideGrid()
    {
        QWidget *grid = FForm.StringGrid;
        // Away from (0, 0), which QTest takes for the widget's middle.
        const QPoint at(Draw(0, grid->width() - 1), Draw(1, grid->height() - 1));
        const bool moves = QCursor::pos() != grid->mapToGlobal(at);
        QTest::mouseMove(grid, at);
        // Over the grid's edge the pointer is not over the board.
        if (moves && grid->contentsRect().contains(at) && FMover != 0) {
            FColumn = vcl::TStringGrid::ColAt(at.x() - GridEdge);
        }
        Note(QStringLiteral("pointer over the grid at %1,%2").arg(at.x()).arg(at.y()));
        return {};
    }

    // Over the rest of the window: the right-hand panel, or the board panel's edge around the
    // grid, left of it included.
    QString PointOutsideGrid()
    {
        const QRect grid = FForm.StringGrid->geometry();
        QPoint at;
        switch (Draw(0, 2)) {
        case 0:
            at = QPoint(Draw(grid.right() + 1, FForm.width() - 1), Draw(0, FForm.height() - 1));
            break;
        case 1:
            at = QPoint(0, Draw(1, FForm.height() - 1));
            break;
        default:
            at = QPoint(Draw(1, grid.right()), FForm.height() - 1);
        }
        QTest::mouseMove(&FForm, at);
        Note(QStringLiteral("pointer over the window at %1,%2").arg(at.x()).arg(at.y()));
        return {};
    }

    // A pointer captured by the grid reports positions beyond it.
    QString PointBeyondWindow()
    {
        static const std::array<int, 2> extremes {INT_MIN, INT_MAX};
        const int x = Draw(0, 9) == 0 ? extremes[Draw(0, 1)]
                : Draw(0, 1) == 0     ? Draw(-100'000, -1)
                                      : Draw(FForm.StringGrid->width(), 100'000);
        FForm.StringGridMouseMove(x);
        if (FMover != 0) {
            FColumn = vcl::TStringGrid::ColAt(x);
        }
        Note(QStringLiteral("captured pointer at x %1").arg(x));
        return {};
    }

    QString PressGrid(bool twice)
    {
        static const std::array<Qt::MouseButton, 5> buttons {Qt::LeftButton, Qt::RightButton,
                                                             Qt::MiddleButton, Qt::BackButton,
                                                             Qt::ForwardButton};
        QWidget *grid = FForm.StringGrid;
        const Qt::MouseButton button = buttons[Draw(0, buttons.size() - 1)];
        const QPoint pointer = grid->mapFromGlobal(QCursor::pos());
        const QPoint at = grid->rect().contains(pointer) && !pointer.isNull()
                ? pointer
                : QPoint(Draw(1, grid->width() - 1), Draw(1, grid->height() - 1));
        Note(QStringLiteral("%1 press, button %2, at %3,%4")
                     .arg(twice ? QStringLiteral("double") : QStringLiteral("single"))
                     .arg(button)
                     .arg(at.x())
                     .arg(at.y()));
        const auto press = [&] {
            QTest::mousePress(grid, button, {}, at);
            QTest::mouseRelease(grid, button, {}, at);
            if (twice) {
                QTest::mouseDClick(grid, button, {}, at);
                QTest::mouseRelease(grid, button, {}, at);
            }
        };
        return Dropped(press, grid->contentsRect().contains(at));
    }

    // The keys that choose a column or drop the token, and a few that do neither; a held key
    // repeats its press.
    QString KeyOnGrid()
    {
        static const std::array<Qt::Key, 17> keys {
                Qt::Key_Left,  Qt::Key_Right,  Qt::Key_Home,  Qt::Key_End, Qt::Key_1,
                Qt::Key_4,     Qt::Key_7,      Qt::Key_8,     Qt::Key_0,   Qt::Key_Down,
                Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up,  Qt::Key_Escape,
                Qt::Key_A,     Qt::Key_Delete};
        QWidget *grid = FForm.StringGrid;
        const Qt::Key key = keys[Draw(0, keys.size() - 1)];
        const int repeats = Draw(0, 5) == 0 ? Draw(1, 8) : 0;
        Note(QStringLiteral("key %1 on the grid, %2 repeats").arg(int(key), 0, 16).arg(repeats));
        const auto send = [&] {
            for (int press = 0; press <= repeats; ++press) {
                QKeyEvent event(QEvent::KeyPress, key, {}, QString(), press > 0);
                QCoreApplication::sendEvent(grid, &event);
            }
            QKeyEvent release(QEvent::KeyRelease, key, {});
            QCoreApplication::sendEvent(grid, &release);
        };
        switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Dropped(send);
        default:
            send();
        }
        if (FMover == 0) {
            return {};
        }
        const int last = Columns - 1;
        for (int press = 0; press <= repeats; ++press) {
            switch (key) {
            case Qt::Key_Left:
                FColumn = std::max(FColumn - 1, 0);
                break;
            case Qt::Key_Right:
                FColumn = std::min(FColumn + 1, last);
                break;
            case Qt::Key_Home:
                FColumn = 0;
                break;
            case Qt::Key_End:
                FColumn = last;
                break;
            default:
                if (key >= Qt::Key_1 && key <= Qt::Key_1 + last) {
                    FColumn = key - Qt::Key_1;
                }
            }
        }
        return {};
    }

    // Delivers what asks to drop the token, once or several times at one instant: only the
    // first may play, and only while a game runs and the gap since the last move has passed.
    // A press on the grid's edge is not on the board and plays nothing.
    QString Dropped(const std::function<void()> &deliver, bool onBoard = true)
    {
        const Board before = BoardOf(*FForm.Plateau());
        const int column = FForm.Plateau()->Colonne();
        const bool accepted = onBoard && FMover != 0
                && (!FLastMoveEnd || FRuntime.MonotonicNow() - *FLastMoveEnd >= MoveGap);
        deliver();
        if (!accepted) {
            return BoardOf(*FForm.Plateau()) == before
                    ? QString()
                    : QStringLiteral(
                            "a drop that comes too soon, with no game or on the edge changed "
                            "the board");
        }
        FLastMoveEnd = FRuntime.MonotonicNow();
        return Moved(before, column);
    }

    // After a press that plays: the mover's token in the column, then the game ends exactly
    // when the referee sees a line through it or a full board.
    QString Moved(const Board &before, int column)
    {
        const int row = LandingRow(before, column);
        Board expected = before;
        if (row >= 0) {
            expected[column][row] = FMover;
        }
        const Board after = BoardOf(*FForm.Plateau());
        if (after != expected) {
            return QStringLiteral("player %1 played column %2 and the board became\n%3\n"
                                  "instead of\n%4")
                    .arg(FMover)
                    .arg(column)
                    .arg(Picture(after).join(u'\n'), Picture(expected).join(u'\n'));
        }
        if (row < 0) {
            return {};
        }
        const QList<LineOfFour> lines = LinesOfFour(after);
        for (const LineOfFour &line : lines) {
            if (std::find(line.Cells.begin(), line.Cells.end(), QPoint(column, row))
                == line.Cells.end()) {
                return QStringLiteral("a line of four from %1,%2 was left unannounced")
                        .arg(line.Cells[0].x())
                        .arg(line.Cells[0].y());
            }
        }
        if (!lines.isEmpty()) {
            FExpectedMessage = WinnerMessage(FNames[FMover - 1]);
            FMover = 0;
        } else if (TokensOf(after, 1) + TokensOf(after, 2) == Columns * Rows) {
            FExpectedMessage = DrawMessage();
            FMover = 0;
        } else {
            FMover = 3 - FMover;
        }
        return {};
    }

    QString ClickNewGame()
    {
        const bool left = Draw(0, 4) > 0;
        const int first = Draw(1, 2);
        FRuntime.Draws = {first - 1};
        QTest::mouseClick(FForm.ButtonNouvellePartie, left ? Qt::LeftButton : Qt::RightButton);
        Note(QStringLiteral("new game, %1 click, player %2 first")
                     .arg(left ? QStringLiteral("left") : QStringLiteral("right"))
                     .arg(first));
        if (!left) {
            return {};
        }
        ++FGames;
        FStarted = true;
        FMover = first;
        for (vcl::TEdit *box : {FForm.EditJoueur1, FForm.EditJoueur2}) {
            Renamed(box);
        }
        return BoardOf(*FForm.Plateau()) == Board {} ? QString()
                                                     : QStringLiteral("a new game kept tokens");
    }

    QString TypeText()
    {
        static const QStringList typed {
                QStringLiteral("a"),      QStringLiteral("Z"),      QStringLiteral("7"),
                QStringLiteral(" "),      QStringLiteral("é"),      QStringLiteral("ß"),
                QStringLiteral("<"),      QStringLiteral("&"),      QStringLiteral("ש"),
                QStringLiteral("م"),      QStringLiteral("中"),     QStringLiteral("😀"),
                QStringLiteral("\u0301"), QStringLiteral("\u202E"), QStringLiteral("\u200D")};
        vcl::TEdit *box = AnyBox();
        const QString text = typed[Draw(0, typed.size() - 1)];
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
        Renamed(box);
        Note(QStringLiteral("typed '%1' in box %2").arg(Visible(text)).arg(BoxNumber(box)));
        return {};
    }

    // By the keyboard, which renames the player at the key's release, or by the context menu's
    // paste and by a program's insertion, which do not.
    QString PasteText()
    {
        static const QStringList pasted {QString(),
                                         QStringLiteral("Ann"),
                                         QStringLiteral("<b>x</b>"),
                                         QStringLiteral("<img src=x>"),
                                         QStringLiteral("a\r\nb\nc"),
                                         QStringLiteral("\t\001\033\177"),
                                         QStringLiteral("   "),
                                         QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"),
                                         QStringLiteral("😀").repeated(12),
                                         QStringLiteral("\u202Eevil\u202C"),
                                         QStringLiteral("Ze\u0301\u0302\u0303\u0304d"),
                                         QStringLiteral("שלום עולם")};
        vcl::TEdit *box = AnyBox();
        const QString text = pasted[Draw(0, pasted.size() - 1)];
        QGuiApplication::clipboard()->setText(text);
        switch (Draw(0, 2)) {
        case 0:
            Key(box, Qt::Key_V, Qt::ControlModifier);
            break;
        case 1:
            box->paste();
            break;
        default:
            box->insert(text);
        }
        Note(QStringLiteral("pasted '%1' in box %2").arg(Visible(text)).arg(BoxNumber(box)));
        return {};
    }

    QString EraseText()
    {
        vcl::TEdit *box = AnyBox();
        switch (Draw(0, 4)) {
        case 0:
            Key(box, Qt::Key_Backspace);
            break;
        case 1:
            Key(box, Qt::Key_Delete);
            break;
        case 2:
            Key(box, Qt::Key_X, Qt::ControlModifier);
            break;
        case 3:
            Key(box, Qt::Key_A, Qt::ControlModifier);
            Key(box, Qt::Key_Backspace);
            break;
        default:
            // The context menu's "Select All" then "Delete": no key at all.
            box->selectAll();
            box->del();
        }
        Note(QStringLiteral("erased in box %1, leaving '%2'")
                     .arg(BoxNumber(box))
                     .arg(Visible(box->text())));
        return {};
    }

    QString MoveInText()
    {
        static const std::array<std::pair<Qt::Key, Qt::KeyboardModifiers>, 8> keys {
                {{Qt::Key_Home, {}},
                 {Qt::Key_End, {}},
                 {Qt::Key_Left, {}},
                 {Qt::Key_Right, {}},
                 {Qt::Key_Left, Qt::ShiftModifier},
                 {Qt::Key_Home, Qt::ShiftModifier},
                 {Qt::Key_Z, Qt::ControlModifier},
                 {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}}};
        vcl::TEdit *box = AnyBox();
        const auto [key, modifiers] = keys[Draw(0, keys.size() - 1)];
        Key(box, key, modifiers);
        Note(QStringLiteral("key %1 in box %2").arg(int(key), 0, 16).arg(BoxNumber(box)));
        return {};
    }

    void Key(vcl::TEdit *box, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(box, key, modifiers);
        Renamed(box);
    }

    // A key's release, like a new game, renames the player unless the box is empty.
    void Renamed(vcl::TEdit *box)
    {
        if (!box->text().isEmpty()) {
            FNames[BoxNumber(box) - 1] = box->text();
        }
    }

    // The timer ticks while the end of the game is announced; no one is to move by then.
    void WhileAnnounced()
    {
        for (int tick = Draw(0, 2); tick > 0; --tick) {
            FForm.TimerTimer(FForm.Timer);
        }
        if (FBoxProblem.isEmpty() && FForm.Plateau()->JoueurCourant() != 0) {
            FBoxProblem = QStringLiteral("a player is to move while the end is announced");
        }
        if (FBoxProblem.isEmpty()) {
            FBoxProblem = SoundnessProblem(FForm, true);
        }
    }

    QString RulesProblem() const
    {
        const TPlateau &plateau = *FForm.Plateau();
        if (plateau.JoueurCourant() != FMover) {
            return QStringLiteral("player %1 is to move, not %2")
                    .arg(plateau.JoueurCourant())
                    .arg(FMover);
        }
        if (plateau.Colonne() != FColumn) {
            return QStringLiteral("column %1 is selected, not %2 under the pointer")
                    .arg(plateau.Colonne())
                    .arg(FColumn);
        }
        return {};
    }

    vcl::TEdit *AnyBox() { return Draw(0, 1) == 0 ? FForm.EditJoueur1 : FForm.EditJoueur2; }
    int BoxNumber(const vcl::TEdit *box) const { return box == FForm.EditJoueur1 ? 1 : 2; }

    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    void Note(QString input)
    {
        FHistory.push_back(QStringLiteral("#%1 %2").arg(++FInputs).arg(input));
        if (FHistory.size() > 12) {
            FHistory.pop_front();
        }
    }

    TFMain &FForm;
    FakeRuntime &FRuntime;
    MessageBoxWatcher &FWatcher;
    std::mt19937 FRandom;
    // Weights of each kind of input, in the order of Kind, while a game runs and while none does.
    std::discrete_distribution<int> FPlaying {18, 3, 3, 14, 3, 6, 0.15, 4, 2, 3, 2, 15, 20};
    std::discrete_distribution<int> FIdle {18, 3, 3, 14, 3, 6, 5, 4, 2, 3, 2, 15, 20};
    FallWatch FFalls;
    bool FStarted = false;
    int FMover = 0;
    int FColumn = 3;
    int FGames = 0;
    std::array<QString, 2> FNames;
    std::optional<milliseconds> FLastMoveEnd;
    std::optional<QString> FExpectedMessage;
    QString FBoxProblem;
    std::deque<QString> FHistory;
    int FInputs = 0;
};

// Fake run-time services one of which fails on demand: once a number of its calls have gone
// through, the next one throws.
class FailingRuntime : public FakeRuntime
{
public:
    enum class Service { Pause, Clock, Reseed, Draw };

    void Fail(Service service, int callsLetThrough)
    {
        FFailing = service;
        FLetThrough = callsLetThrough;
    }

    void Sleep(int milliseconds) override
    {
        Check(Service::Pause, "Pause interrupted");
        FakeRuntime::Sleep(milliseconds);
    }
    milliseconds MonotonicNow() override
    {
        Check(Service::Clock, "Clock unavailable");
        return FakeRuntime::MonotonicNow();
    }
    void Randomize() override
    {
        Check(Service::Reseed, "No seed to be had");
        FakeRuntime::Randomize();
    }
    int Random(int n) override
    {
        Check(Service::Draw, "Random generator unavailable");
        return FakeRuntime::Random(n);
    }

private:
    void Check(Service service, const char *failure)
    {
        if (FFailing != service || FLetThrough-- > 0) {
            return;
        }
        FFailing.reset();
        throw std::runtime_error(failure);
    }

    std::optional<Service> FFailing;
    int FLetThrough = 0;
};

// Fake services whose clock also runs by itself, as a real one does between two readings: each
// reading finds it 0 to 20 ms further on. FakeRuntime::MonotonicNow reads it without moving it.
class RunningClockRuntime : public FakeRuntime
{
public:
    milliseconds MonotonicNow() override
    {
        Advance(milliseconds(std::uniform_int_distribution<int>(0, 20)(FSteps)));
        return FakeRuntime::MonotonicNow();
    }

private:
    std::mt19937 FSteps {7};
};

// The system's own services, each pause told once it has passed.
class WatchedSystemRuntime : public vcl::TRuntime
{
public:
    void Sleep(int milliseconds) override
    {
        vcl::TRuntime::Sleep(milliseconds);
        if (OnSleep) {
            OnSleep(milliseconds);
        }
    }

    std::function<void(int)> OnSleep;

private:
    vcl::TRuntimeOverride FOverride {*this};
};

} // namespace

class TestFiabilite : public QObject
{
    Q_OBJECT

private slots:
    void randomInputsKeepTheGameSound();
    void hostileNamesAreShownAsTyped_data();
    void hostileNamesAreShownAsTyped();
    void faultInAHandlerIsReportedAndPlayGoesOn_data();
    void faultInAHandlerIsReportedAndPlayGoesOn();
    void closingTheWindowReleasesIt_data();
    void closingTheWindowReleasesIt();
    void monotonicClockReadingsNeverBlockPlay_data();
    void monotonicClockReadingsNeverBlockPlay();
    void systemClockIsTheMonotonicOne();
    void burstOfPressesPlaysOneMoveAtATime_data();
    void burstOfPressesPlaysOneMoveAtATime();
};

// Set OMSEL_SEED to replay a run. The real timer is silenced so that only the run's own ticks
// blink the hover token, and a seed replays the same run.
void TestFiabilite::randomInputsKeepTheGameSound()
{
    constexpr int Inputs = 100'000;
    const quint32 seed = SeedFromEnvironment();
    qInfo("%d random inputs from seed %u", Inputs, seed);
    FakeRuntime runtime;
    GameWindow window(runtime);
    const QSignalBlocker silentTimer(window.form.Timer);
    MessageBoxWatcher watcher;
    RandomPlay play(window.form, runtime, watcher, seed);

    for (int input = 1; input <= Inputs; ++input) {
        const QString problem = play.Step();
        if (!problem.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("seed %1, input #%2: %3\nLatest inputs:\n%4")
                                     .arg(seed)
                                     .arg(input)
                                     .arg(problem, play.History())));
        }
    }
    qInfo("%d moves in %d games, %lld ends announced", play.Moves(), play.Games(),
          static_cast<long long>(play.Announced()));
    QVERIFY(play.Moves() > Inputs / 20);
    QVERIFY(play.Announced() > play.Games() / 4);
}

void TestFiabilite::hostileNamesAreShownAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("kept");
    const auto row = [](const char *tag, const QString &name, bool typed, const QString &kept) {
        QTest::newRow(tag) << name << typed << kept;
    };
    const auto same = [&row](const char *tag, const QString &name, bool typed = false) {
        row(tag, name, typed, name);
    };
    same("bold markup", QStringLiteral("<b>x</b>"));
    same("image markup", QStringLiteral("<img src=x>"));
    same("entities", QStringLiteral("&lt;b&gt; &amp;"));
    same("right-to-left, typed", QStringLiteral("שלום עולם"), true);
    same("mixed directions", QStringLiteral("abc אבג 123"));
    same("direction override", QStringLiteral("\u202Eevil\u202C"));
    same("emoji, typed", QStringLiteral("😀🎉"), true);
    same("emoji family", QStringLiteral("👨\u200D👩\u200D👧"));
    same("combining marks", QStringLiteral("Ze\u0301\u0302\u0303\u0304d"));
    same("control characters", QStringLiteral("a\tb\001c\033"));
    same("line breaks", QStringLiteral("Ann\r\nBob\nCy"));
    same("null character", QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    same("whitespace only", QStringLiteral("   "));
    row("long paste", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), false,
        QStringLiteral("abcdefghijklmnopqrst"));
    row("long paste of emoji", QStringLiteral("😀").repeated(12), false,
        QStringLiteral("😀").repeated(10));
    row("emoji across the limit", QString(19, u'x') + QStringLiteral("😀"), false,
        QString(19, u'x'));
}

// Each name is put in both boxes, pasted or typed key by key; each player then wins a game.
// The box keeps at most 20 UTF-16 units and never half a character; the winner's message shows
// the name exactly as the box holds it, as plain text.
void TestFiabilite::hostileNamesAreShownAsTyped()
{
    QFETCH(QString, name);
    QFETCH(bool, typed);
    QFETCH(QString, kept);
    FakeRuntime runtime;
    GameWindow window(runtime);
    MessageBoxWatcher watcher;
    QList<Qt::TextFormat> labelFormats;
    watcher.WhileOpen = [&labelFormats](QMessageBox &box) {
        for (const QLabel *label : box.findChildren<QLabel *>()) {
            if (label->text() == box.text()) {
                labelFormats.append(label->textFormat());
            }
        }
    };
    for (vcl::TEdit *box : {window.form.EditJoueur1, window.form.EditJoueur2}) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        if (typed) {
            for (qsizetype i = 0; i < name.size(); i += name.at(i).isHighSurrogate() ? 2 : 1) {
                const QString character = name.mid(i, name.at(i).isHighSurrogate() ? 2 : 1);
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, character, {});
            }
        } else {
            QGuiApplication::clipboard()->setText(name);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(box->text(), kept);
        QVERIFY(box->text().size() <= 20);
    }

    for (const int winner : {1, 2}) {
        window.NewGame(winner);
        Play(window, {0, 1, 0, 1, 0, 1, 0});
        const vcl::TEdit *box = winner == 1 ? window.form.EditJoueur1 : window.form.EditJoueur2;
        QCOMPARE(watcher.Messages.size(), winner);
        QCOMPARE(watcher.Messages.last().Text, WinnerMessage(box->text()));
        QCOMPARE(watcher.Messages.last().Format, Qt::PlainText);
        QCOMPARE(labelFormats, QList<Qt::TextFormat>(winner, Qt::PlainText));
    }
    QVERIFY(window.form.isVisible());
    QCOMPARE(SoundnessProblem(window.form, true), QString());
    const QRect lastToken = window.form.StringGrid->CellRect(0, Rows).translated(
            window.form.StringGrid->mapTo(&window.form, QPoint()));
    QVERIFY2(DarkPixels(window.form.grab().toImage(), lastToken) > 20,
             "the window no longer draws the board's tokens");
}

void TestFiabilite::faultInAHandlerIsReportedAndPlayGoesOn_data()
{
    using Service = FailingRuntime::Service;
    QTest::addColumn<Service>("service");
    QTest::addColumn<int>("callsLetThrough");
    QTest::addColumn<bool>("byNewGame");
    QTest::addColumn<bool>("moveStands");
    QTest::addColumn<QString>("failure");
    QTest::newRow("reseed for a new game")
            << Service::Reseed << 0 << true << false << "No seed to be had";
    QTest::newRow("draw of the first player")
            << Service::Draw << 0 << true << false << "Random generator unavailable";
    QTest::newRow("clock before a move")
            << Service::Clock << 0 << false << false << "Clock unavailable";
    // A press reads the clock once before the move; a fall into an empty column reads it at its
    // start and at each of its 7 pauses, and the press once more when the move is done.
    QTest::newRow("clock during a fall")
            << Service::Clock << 4 << false << false << "Clock unavailable";
    QTest::newRow("clock after a move")
            << Service::Clock << 9 << false << true << "Clock unavailable";
    // A token falling into an empty column pauses 7 times.
    QTest::newRow("first pause of a fall")
            << Service::Pause << 0 << false << false << "Pause interrupted";
    QTest::newRow("pause in mid-fall")
            << Service::Pause << 3 << false << false << "Pause interrupted";
    QTest::newRow("last pause of a fall")
            << Service::Pause << 6 << false << false << "Pause interrupted";
}

// A fault inside a handler shows an error box; the input it interrupted leaves the board as it
// was, or complete when the fault comes after the move; the next move plays.
void TestFiabilite::faultInAHandlerIsReportedAndPlayGoesOn()
{
    QFETCH(FailingRuntime::Service, service);
    QFETCH(int, callsLetThrough);
    QFETCH(bool, byNewGame);
    QFETCH(bool, moveStands);
    QFETCH(QString, failure);
    FailingRuntime runtime;
    GameWindow window(runtime);
    MessageBoxWatcher watcher;
    window.NewGame(1);
    Play(window, {0, 1});
    window.PointAt(3);
    runtime.Advance(500ms);
    Board expected = BoardOf(window.Plateau());
    int mover = 1;
    if (moveStands) {
        expected[3][Rows - 1] = 1;
        mover = 2;
    }
    const int left = window.Plateau().Joueur(1).PionsRestants() - (moveStands ? 1 : 0);

    runtime.Fail(service, callsLetThrough);
    if (byNewGame) {
        window.NewGame(2);
    } else {
        window.Press();
    }

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(watcher.Messages[0].Text, failure);
    QStringList wrong;
    if (BoardOf(window.Plateau()) != expected) {
        wrong.append(QStringLiteral("the board holds\n%1")
                             .arg(Picture(BoardOf(window.Plateau())).join(u'\n')));
    }
    if (BoardShown(*window.form.StringGrid) != expected) {
        wrong.append(QStringLiteral("the grid shows\n%1")
                             .arg(Picture(BoardShown(*window.form.StringGrid)).join(u'\n')));
    }
    if (window.Plateau().JoueurCourant() != mover) {
        wrong.append(QStringLiteral("player %1 is to move").arg(window.Plateau().JoueurCourant()));
    }
    if (window.Plateau().Joueur(1).PionsRestants() != left) {
        wrong.append(QStringLiteral("player 1 has %1 tokens left")
                             .arg(window.Plateau().Joueur(1).PionsRestants()));
    }
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QStringLiteral("expected\n%1\n").arg(Picture(expected).join(u'\n'))
                        + wrong.join(u'\n')));

    runtime.Advance(500ms);
    window.Press();
    expected[3][LandingRow(expected, 3)] = mover;
    QCOMPARE(Picture(BoardOf(window.Plateau())), Picture(expected));
    QCOMPARE(window.Plateau().JoueurCourant(), 3 - mover);
    QCOMPARE(SoundnessProblem(window.form, true), QString());
    QCOMPARE(watcher.Messages.size(), 1);
}

void TestFiabilite::closingTheWindowReleasesIt_data()
{
    QTest::addColumn<bool>("whileAnnounced");
    QTest::addColumn<bool>("deleteLater");
    QTest::newRow("closed in the middle of a game") << false << false;
    QTest::newRow("closed while the winner's box is open") << true << false;
    QTest::newRow("deleted later while the winner's box is open") << true << true;
}

// A window of its own, as the program owns it, played from the keyboard. Closing hides it and
// lets the handler that opened the box finish; deleting it then, or asking from inside the box
// for its deletion later, releases every control once that handler has returned.
void TestFiabilite::closingTheWindowReleasesIt()
{
    QFETCH(bool, whileAnnounced);
    QFETCH(bool, deleteLater);
    FakeRuntime runtime;
    auto *form = new TFMain;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QList<QPointer<QObject>> objects {form};
    for (QObject *child : form->findChildren<QObject *>()) {
        objects.append(child);
    }
    MessageBoxWatcher watcher;
    watcher.WhileOpen = [&](QMessageBox &) {
        if (deleteLater) {
            form->deleteLater();
        } else {
            form->close();
        }
    };
    const auto playIn = [&](int column) {
        runtime.Advance(500ms);
        QTest::keyClick(form->StringGrid, Qt::Key(Qt::Key_1 + column));
        QTest::keyClick(form->StringGrid, Qt::Key_Space);
    };
    runtime.Draws = {0};
    QTest::mouseClick(form->ButtonNouvellePartie, Qt::LeftButton);
    for (const int column : {0, 1, 0, 1, 0, 1}) {
        playIn(column);
    }
    if (whileAnnounced) {
        playIn(0);
        QCOMPARE(watcher.Messages.size(), 1);
        QCOMPARE(form->Plateau()->JoueurCourant(), 0);
    } else {
        QVERIFY(form->close());
    }
    QCOMPARE(SoundnessProblem(*form, true), QString());
    if (!deleteLater) {
        QVERIFY(!form->isVisible());
        delete form;
    }

    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(objects.begin(), objects.end(),
                                         [](const auto &object) { return object.isNull(); }),
                             Timeout);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        QVERIFY(!qobject_cast<QMessageBox *>(widget));
    }
}

void TestFiabilite::monotonicClockReadingsNeverBlockPlay_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("gap");
    QTest::newRow("the gap after the move") << qint64(1'000'000) << qint64(100);
    QTest::newRow("a day after the move") << qint64(1'000'000) << qint64(86'400'000);
    QTest::newRow("a clock at its origin") << qint64(0) << qint64(100);
    QTest::newRow("a clock centuries on") << (qint64(1) << 52) << qint64(100);
}

// The program measures the gap between moves on the monotonic clock, which a change of the
// wall clock leaves alone: whatever its reading, a press the gap after a move plays.
void TestFiabilite::monotonicClockReadingsNeverBlockPlay()
{
    QFETCH(qint64, start);
    QFETCH(qint64, gap);
    FakeRuntime runtime;
    runtime.Advance(milliseconds(start) - runtime.MonotonicNow());
    GameWindow window(runtime);
    window.NewGame(1);
    window.PointAt(2);
    window.Press();
    QCOMPARE(window.Plateau().Case(2, Rows - 1), 1);

    runtime.Advance(milliseconds(gap));
    window.PointAt(4);
    window.Press();
    QCOMPARE(window.Plateau().Case(4, Rows - 1), 2);
    QCOMPARE(window.Plateau().JoueurCourant(), 1);
}

// The seam's system clock is the steady one, not the wall clock: far apart on any system, the
// steady clock counting from boot.
void TestFiabilite::systemClockIsTheMonotonicOne()
{
    using std::chrono::duration_cast;
    vcl::TRuntime system;
    const auto before
            = duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    const milliseconds reading = system.MonotonicNow();
    const auto after
            = duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    QVERIFY(before <= reading && reading <= after);
}

void TestFiabilite::burstOfPressesPlaysOneMoveAtATime_data()
{
    QTest::addColumn<QString>("clock");
    QTest::newRow("clock standing still") << "still";
    QTest::newRow("clock moving on at each reading") << "running";
    QTest::newRow("system clock") << "system";
}

// A thousand presses, each after a move of the pointer to a random column, posted at once: the
// queue delivers them as fast as it can. No two moves come within the gap, and the board stays
// sound and refereed; with a still clock, a single move plays.
void TestFiabilite::burstOfPressesPlaysOneMoveAtATime()
{
    QFETCH(QString, clock);
    constexpr int Presses = 1000;
    const std::unique_ptr<FakeRuntime> fake = clock == QStringLiteral("running")
            ? std::make_unique<RunningClockRuntime>()
            : std::make_unique<FakeRuntime>();
    GameWindow window(*fake);
    std::optional<WatchedSystemRuntime> system;
    if (clock == QStringLiteral("system")) {
        system.emplace();
    }
    FallWatch falls(window.form.StringGrid, [&] {
        return system ? system->MonotonicNow() : fake->FakeRuntime::MonotonicNow();
    });
    fake->OnSleep = [&] { falls.Paused(fake->Pauses.back()); };
    if (system) {
        system->OnSleep = [&](int length) { falls.Paused(length); };
    }
    window.NewGame(1);
    const int first = window.Plateau().JoueurCourant();
    MessageBoxWatcher watcher;

    std::mt19937 random(11);
    const auto draw = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    static const std::array<Qt::MouseButton, 3> buttons {Qt::LeftButton, Qt::RightButton,
                                                         Qt::MiddleButton};
    QWidget *grid = window.form.StringGrid;
    for (int press = 0; press < Presses; ++press) {
        const QPointF at(draw(0, grid->width() - 1), draw(1, grid->height() - 1));
        const QPointF global = grid->mapToGlobal(at);
        const Qt::MouseButton button = buttons[draw(0, 2)];
        QCoreApplication::postEvent(
                grid,
                new QMouseEvent(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, {}));
        QCoreApplication::postEvent(
                grid, new QMouseEvent(QEvent::MouseButtonPress, at, global, button, button, {}));
        QCoreApplication::postEvent(
                grid,
                new QMouseEvent(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, {}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(falls.Presses(), Presses, Timeout);

    qInfo("%d moves", falls.Moves());
    QVERIFY2(falls.Problem().isEmpty(), qPrintable(falls.Problem()));
    QCOMPARE(SoundnessProblem(window.form, true), QString());
    const Board board = BoardOf(window.Plateau());
    const int tokens = TokensOf(board, 1) + TokensOf(board, 2);
    QCOMPARE(tokens, falls.Moves());
    const QList<LineOfFour> lines = LinesOfFour(board);
    const bool ended = !lines.isEmpty() || tokens == Columns * Rows;
    QCOMPARE(window.Plateau().JoueurCourant() == 0, ended);
    QCOMPARE(watcher.Messages.size(), ended ? 1 : 0);
    if (!lines.isEmpty()) {
        const int winner = lines.first().Player;
        const vcl::TEdit *box = winner == 1 ? window.form.EditJoueur1 : window.form.EditJoueur2;
        QCOMPARE(watcher.Messages[0].Text, WinnerMessage(box->text()));
        QVERIFY(std::all_of(lines.begin(), lines.end(),
                            [winner](const LineOfFour &line) { return line.Player == winner; }));
    } else if (ended) {
        QCOMPARE(watcher.Messages[0].Text, DrawMessage());
    }
    if (clock == QStringLiteral("still")) {
        QCOMPARE(tokens, 1);
        QCOMPARE(TokensOf(board, first), 1);
    } else if (clock == QStringLiteral("running")) {
        QVERIFY(falls.Moves() >= 2);
    }
}

QTEST_MAIN(TestFiabilite)
#include "tst_fiabilite.moc"
