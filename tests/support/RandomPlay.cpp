// SPDX-License-Identifier: GPL-3.0-or-later
#include "RandomPlay.h"

#include "PlateauPicture.h"
#include "Referee.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <climits>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Drives the game's window with seeded random input and compares it with a small model of the
// rules kept beside it. Step draws one input, delivers it and updates the model; it then checks
// the messages shown, the window's soundness, the mover and selected column, and the gaps between
// moves. FallWatch gets those gaps from the fake runtime's pauses and from the presses that reach
// the grid. While a message box is open the checks run from the watcher's callback, in the middle
// of an input, and their result waits for Step to collect it.
constexpr int Columns = TPlateau::Colonnes;
constexpr int Rows = TPlateau::Lignes;
constexpr int TokensPerPlayer = 21;
constexpr int GridEdge = vcl::TStringGrid::BorderWidth;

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

// The messages shown since a count of them, as one line each; an error box is marked.
QStringList MessagesSince(const MessageBoxWatcher &watcher, qsizetype count)
{
    QStringList texts;
    for (qsizetype i = count; i < watcher.Messages.size(); ++i) {
        const ShownMessage &message = watcher.Messages[i];
        // The prefix makes an error box differ from the expected win or draw text, so Step reports
        // it even if the wording were the same.
        const QString error
                = message.Icon == QMessageBox::Critical ? QStringLiteral("error: ") : QString();
        texts.append(error + message.Text);
    }
    return texts;
}

} // namespace

FallWatch::FallWatch(QWidget *grid, std::function<milliseconds()> clock) : FClock(std::move(clock))
{
    grid->installEventFilter(this);
}

// A press count that differs from the one at the last move makes this pause the first of a new
// move, whose start is the pause's end less its length. If the last move ended at 1000 ms and a
// pause of 50 ms ends at 1130, the move started at 1080, 80 ms later, which is too soon. Later
// pauses of the same fall just push the end forward.
void FallWatch::Paused(int length)
{
    const milliseconds end = FClock();
    if (FMovePress != FPresses) {
        FMovePress = FPresses;
        ++FMoves;
        const milliseconds start = end - milliseconds(length);
        // The first problem is kept, as later ones may merely follow from it.
        if (FLastEnd && start - *FLastEnd < MoveGap && FProblem.isEmpty()) {
            FProblem = QStringLiteral("a move started %1 ms after the previous one ended")
                               .arg((start - *FLastEnd).count());
        }
    }
    FLastEnd = end;
}

// The filter sees a press before the grid does, so the count has already gone up when the fall it
// starts makes its first pause. Returning false lets the event go on to the grid.
bool FallWatch::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
        || event->type() == QEvent::KeyPress) {
        ++FPresses;
    }
    return false;
}

// Returns the first problem found. The engine's board is checked in itself before the grid is
// compared with it, so a mismatch reported there concerns a board whose stacks and token counts
// already agree.
QString SoundnessProblem(const TFMain &form, bool started)
{
    const TPlateau &plateau = *form.Plateau();
    const QStringList board = PictureOf(plateau);
    for (int col = 0; col < Columns; ++col) {
        for (int row = 1; row < Rows; ++row) {
            if (PlayerAt(board, QPoint(col, row - 1)) != 0
                && PlayerAt(board, QPoint(col, row)) == 0) {
                return QStringLiteral("column %1 has a token above a gap:\n%2")
                        .arg(col)
                        .arg(board.join(u'\n'));
            }
        }
    }
    for (int player = 1; player <= 2; ++player) {
        // Before a first game the players' counts are not consulted: all 21 tokens count as left,
        // so the board must be empty. Afterwards, a player with 18 left must have three on the
        // board.
        const int left = started ? plateau.Joueur(player).PionsRestants() : TokensPerPlayer;
        if (TokensOf(board, player) != TokensPerPlayer - left) {
            return QStringLiteral("player %1 has %2 tokens on the board and %3 left")
                    .arg(player)
                    .arg(TokensOf(board, player))
                    .arg(left);
        }
    }
    // Zero is valid and means that no one is to move.
    const int mover = plateau.JoueurCourant();
    if (mover < 0 || mover > 2) {
        return QStringLiteral("player %1 is to move").arg(mover);
    }
    const QStringList shown = PictureShown(*form.StringGrid);
    if (shown != board) {
        return QStringLiteral("the grid shows\n%1\nwhile the board holds\n%2")
                .arg(shown.join(u'\n'), board.join(u'\n'));
    }
    for (int col = 0; col < Columns; ++col) {
        const QString hover = form.StringGrid->Cells(col, 0);
        // An empty drop row passes. A token in it must be the mover's and stand over the selected
        // column, so two of them at once cannot pass.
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

// Both hooks capture this object, so it must stay alive and in place for as long as the runtime or
// the watcher can call them.
RandomPlay::RandomPlay(TFMain &form, FakeRuntime &runtime, MessageBoxWatcher &watcher, quint32 seed)
    : FForm(form),
      FRuntime(runtime),
      FWatcher(watcher),
      FRandom(seed),
      FFalls(form.StringGrid, [&runtime] { return runtime.MonotonicNow(); })
{
    FRuntime.OnSleep = [this] {
        // The hook takes the last recorded pause as the one that has just passed, so the runtime
        // has to record it before calling. The list is emptied afterwards, which keeps it from
        // growing over a long run.
        FFalls.Paused(FRuntime.Pauses.back());
        FRuntime.Pauses.clear();
    };
    FWatcher.WhileOpen = [this](QMessageBox &) { WhileAnnounced(); };
}

// Plays one input and tells what went wrong, if anything.
QString RandomPlay::Step()
{
    // Messages are counted before the input, so that just those it causes are compared. The
    // expected one is cleared too, or the last game's announcement would be demanded again.
    const qsizetype shown = FWatcher.Messages.size();
    FExpectedMessage.reset();
    QString problem = Input();
    const QStringList messages = MessagesSince(FWatcher, shown);
    const QStringList expected = FExpectedMessage ? QStringList {*FExpectedMessage} : QStringList();
    if (problem.isEmpty() && messages != expected) {
        problem = QStringLiteral("expected the messages [%1], saw [%2]")
                          .arg(Visible(expected.join(u'|')), Visible(messages.join(u'|')));
    }
    const QString hidden
            = FForm.isVisible() ? QString() : QStringLiteral("the window is no longer shown");
    // The input's own complaint comes first as the most specific; a problem found while a box was
    // open goes ahead of those that the window shows afterwards.
    for (const QString &next : {FBoxProblem, hidden, SoundnessProblem(FForm, FStarted),
                                RulesProblem(), FFalls.Problem()}) {
        if (problem.isEmpty()) {
            problem = next;
        }
    }
    return problem;
}

QString RandomPlay::Input()
{
    // The distribution yields an index into its weights, which is used as a Kind, so both lists
    // must keep that enum's order. A new game has weight 0.15 of 93.15 while one runs, about one
    // input in 620, so that games can reach their end; with none running it is 5 of 98, about one
    // in 20.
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
        // Up to 300 ms lands on both sides of the 100 ms gap, so later drops are tried both too
        // soon and in time.
        const milliseconds step(Draw(0, 300));
        FRuntime.Advance(step);
        Note(QStringLiteral("%1 ms pass").arg(step.count()));
        return {};
    }
    }
}

QString RandomPlay::PointInsideGrid()
{
    QWidget *grid = FForm.StringGrid;
    // Away from (0, 0), which QTest takes for the widget's middle.
    const QPoint at(Draw(0, grid->width() - 1), Draw(1, grid->height() - 1));
    // Moving the pointer to where it already is changes nothing, so the model keeps its column.
    // After a key has moved the selection away from the pointer, such a move must not bring it
    // back.
    const bool moves = QCursor::pos() != grid->mapToGlobal(at);
    QTest::mouseMove(grid, at);
    // Over the grid's edge the pointer is not over the board.
    if (moves && grid->contentsRect().contains(at) && FMover != 0) {
        // The position counts from the widget's outer corner, while columns start inside the
        // border.
        FColumn = vcl::TStringGrid::ColAt(at.x() - GridEdge);
    }
    Note(QStringLiteral("pointer over the grid at %1,%2").arg(at.x()).arg(at.y()));
    return {};
}

// Over the rest of the window: the right-hand panel, or the board panel's edge around the
// grid, left of it included.
QString RandomPlay::PointOutsideGrid()
{
    // The model's column is left as it is in all three cases: leaving the grid must not change the
    // selection. The second and third start at 1 along the edge, which avoids (0, 0).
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
QString RandomPlay::PointBeyondWindow()
{
    static const std::array<int, 2> extremes {INT_MIN, INT_MAX};
    // One draw in ten takes an end of the int range, where arithmetic on the position could
    // overflow; the others are split evenly between the left of the grid and its right. The
    // handler is called directly, with x already counted from the first column, so no border is
    // taken off.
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

QString RandomPlay::PressGrid(bool twice)
{
    static const std::array<Qt::MouseButton, 5> buttons {
            Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton};
    QWidget *grid = FForm.StringGrid;
    const Qt::MouseButton button = buttons[Draw(0, buttons.size() - 1)];
    const QPoint pointer = grid->mapFromGlobal(QCursor::pos());
    // Presses where the pointer is when it lies over the grid, else at a random point. A null
    // position is replaced because QTest would press the middle instead of the corner.
    const QPoint at = grid->rect().contains(pointer) && !pointer.isNull()
            ? pointer
            : QPoint(Draw(1, grid->width() - 1), Draw(1, grid->height() - 1));
    Note(QStringLiteral("%1 press, button %2, at %3,%4")
                 .arg(twice ? QStringLiteral("double") : QStringLiteral("single"))
                 .arg(button)
                 .arg(at.x())
                 .arg(at.y()));
    // The button plays no part in what is expected: a right or middle press counts as a drop like
    // a left one. A double press sends both presses at one instant, so the second falls within the
    // gap.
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
QString RandomPlay::KeyOnGrid()
{
    static const std::array<Qt::Key, 17> keys {
            Qt::Key_Left,  Qt::Key_Right,  Qt::Key_Home,  Qt::Key_End, Qt::Key_1,
            Qt::Key_4,     Qt::Key_7,      Qt::Key_8,     Qt::Key_0,   Qt::Key_Down,
            Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up,  Qt::Key_Escape,
            Qt::Key_A,     Qt::Key_Delete};
    QWidget *grid = FForm.StringGrid;
    const Qt::Key key = keys[Draw(0, keys.size() - 1)];
    // One key in six is held. With repeats at 3 the key is pressed four times, the last three
    // flagged as auto-repeat, and released once.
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
    // Replays the presses on the model one by one, since the ends stop the movement: Left with
    // four repeats from column 3 gives 2, 1, 0, 0, 0.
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
            // Key 4 selects column 3. Digits past the last column, 0 and the letter fall outside
            // the range and leave the selection alone.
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
QString RandomPlay::Dropped(const std::function<void()> &deliver, bool onBoard)
{
    // The board and the column are read before delivery, as the move is played inside it and has
    // to be judged against the state it started from.
    const QStringList before = PictureOf(*FForm.Plateau());
    const int column = FForm.Plateau()->Colonne();
    // If the last move ended at 2000 ms, a press at 2099 is refused and one at 2100 plays. A new
    // game does not clear that time, so the gap holds across games too.
    const bool accepted = onBoard && FMover != 0
            && (!FLastMoveEnd || FRuntime.MonotonicNow() - *FLastMoveEnd >= MoveGap);
    deliver();
    if (!accepted) {
        return PictureOf(*FForm.Plateau()) == before
                ? QString()
                : QStringLiteral("a drop that comes too soon, with no game or on the edge changed "
                                 "the board");
    }
    // Read after delivery, when the clock has gone through the fall's pauses. A drop in a full
    // column lands nothing but sets this as well, so the gap is counted from it too.
    FLastMoveEnd = FRuntime.MonotonicNow();
    return Moved(before, column);
}

// After a press that plays: the mover's token in the column, then the game ends exactly
// when the referee sees a line through it or a full board.
QString RandomPlay::Moved(const QStringList &before, int column)
{
    const int row = LandingRow(before, column);
    QStringList expected = before;
    if (row >= 0) {
        PutToken(expected, QPoint(column, row), FMover);
    }
    const QStringList after = PictureOf(*FForm.Plateau());
    if (after != expected) {
        return QStringLiteral("player %1 played column %2 and the board became\n%3\n"
                              "instead of\n%4")
                .arg(FMover)
                .arg(column)
                .arg(after.join(u'\n'), expected.join(u'\n'));
    }
    // A full column takes no token: the board has just been found unchanged, the same player stays
    // to move and no message is expected.
    if (row < 0) {
        return {};
    }
    const QList<LineOfFour> lines = LinesOfFour(after);
    for (const LineOfFour &line : lines) {
        // A line that misses the new token must have been there before this move, so the game
        // should have ended earlier.
        if (std::find(line.Cells.begin(), line.Cells.end(), QPoint(column, row))
            == line.Cells.end()) {
            return QStringLiteral("a line of four from %1,%2 was left unannounced")
                    .arg(line.Cells[0].x())
                    .arg(line.Cells[0].y());
        }
    }
    const QStringList marks = MarksShown(*FForm.StringGrid);
    if (marks != CellsOfLines(lines)) {
        return QStringLiteral("the board marked\n%1\nafter the move").arg(marks.join(u'\n'));
    }
    // A win is tested before a full board, so a last token that completes a line is a win and not
    // a draw. The name is taken before the mover is cleared. The box has already been shown by
    // now; Step compares its text once the input returns.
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

QString RandomPlay::ClickNewGame()
{
    const bool left = Draw(0, 4) > 0;
    const int first = Draw(1, 2);
    // Fixes the runtime's draw so that the program picks the player chosen here: 0 gives player 1,
    // and 1 gives player 2.
    FRuntime.Draws = {first - 1};
    QTest::mouseClick(FForm.ButtonNouvellePartie, left ? Qt::LeftButton : Qt::RightButton);
    Note(QStringLiteral("new game, %1 click, player %2 first")
                 .arg(left ? QStringLiteral("left") : QStringLiteral("right"))
                 .arg(first));
    // A right click must do nothing, so the model stays as it was and Step's checks reveal a game
    // that started anyway.
    if (!left) {
        return {};
    }
    ++FGames;
    FStarted = true;
    FMover = first;
    // Both names are read from the boxes again, which picks up text pasted or erased without a
    // key; an empty box leaves the former name. The selected column is not reset, as it carries
    // over from one game to the next.
    for (vcl::TEdit *box : {FForm.EditJoueur1, FForm.EditJoueur2}) {
        Renamed(box);
    }
    if (TokensOf(PictureOf(*FForm.Plateau()), 1) + TokensOf(PictureOf(*FForm.Plateau()), 2) != 0) {
        return QStringLiteral("a new game kept tokens");
    }
    return MarksShown(*FForm.StringGrid) == CellsOfLines({})
            ? QString()
            : QStringLiteral("a new game kept the last one's marks");
}

QString RandomPlay::TypeText()
{
    static const QStringList typed {
            QStringLiteral("a"),      QStringLiteral("Z"),      QStringLiteral("7"),
            QStringLiteral(" "),      QStringLiteral("é"),      QStringLiteral("ß"),
            QStringLiteral("<"),      QStringLiteral("&"),      QStringLiteral("ש"),
            QStringLiteral("م"),      QStringLiteral("中"),     QStringLiteral("😀"),
            QStringLiteral("\u0301"), QStringLiteral("\u202E"), QStringLiteral("\u200D")};
    vcl::TEdit *box = AnyBox();
    const QString text = typed[Draw(0, typed.size() - 1)];
    // Click sends a press and a release, and the release is what renames the player. The text
    // travels in the event, so no real key has to exist for it.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
    Renamed(box);
    Note(QStringLiteral("typed '%1' in box %2").arg(Visible(text)).arg(BoxNumber(box)));
    return {};
}

// By the keyboard, which renames the player at the key's release, or by the context menu's
// paste and by a program's insertion, which do not.
QString RandomPlay::PasteText()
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
    // Just the first way goes through Key and updates the expected name. After the other two the
    // box and the name may differ until a key is released in that box or a new game starts.
    switch (Draw(0, 2)) {
    case 0:
        Key(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case 1:
        box->PasteFromClipboard();
        break;
    default:
        box->insert(text);
    }
    Note(QStringLiteral("pasted '%1' in box %2").arg(Visible(text)).arg(BoxNumber(box)));
    return {};
}

QString RandomPlay::EraseText()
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
        // Emptying the box leaves the player the name taken when Ctrl+A was released, since an
        // empty text does not rename.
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

QString RandomPlay::MoveInText()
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
    // Even a key that just moves the cursor renames at its release, so Home after a menu paste
    // makes the pasted text the name. Undo and redo can also change the text itself.
    Key(box, key, modifiers);
    Note(QStringLiteral("key %1 in box %2").arg(int(key), 0, 16).arg(BoxNumber(box)));
    return {};
}

void RandomPlay::Key(vcl::TEdit *box, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(box, key, modifiers);
    Renamed(box);
}

// A key's release, like a new game, renames the player unless the box is empty.
void RandomPlay::Renamed(vcl::TEdit *box)
{
    if (!box->text().isEmpty()) {
        // The name is read back from the box, not from what was sent, so whatever the box dropped
        // or altered is already accounted for.
        FNames[BoxNumber(box) - 1] = box->text();
    }
}

// The timer ticks while the end of the game is announced; no one is to move by then.
void RandomPlay::WhileAnnounced()
{
    // This runs inside the press that ended the game, before Moved has updated the model. The
    // board's own mover is therefore read, as FMover still holds the player who has just moved.
    for (int tick = Draw(0, 2); tick > 0; --tick) {
        FForm.TimerTimer(FForm.Timer);
    }
    if (FBoxProblem.isEmpty() && FForm.Plateau()->JoueurCourant() != 0) {
        FBoxProblem = QStringLiteral("a player is to move while the end is announced");
    }
    // A callback has no way to return a problem to Step, so the first one is stored, and a later
    // box does not overwrite it.
    if (FBoxProblem.isEmpty()) {
        FBoxProblem = SoundnessProblem(FForm, true);
    }
}

// Compares the program's mover and column with the model's, which are worked out from the inputs
// alone. Both must be up to date before Step calls this, so the input methods change them before
// they return.
QString RandomPlay::RulesProblem() const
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

void RandomPlay::Note(QString input)
{
    FHistory.push_back(QStringLiteral("#%1 %2").arg(++FInputs).arg(input));
    // Keeps the last twelve inputs with their running numbers: after input 20, the history goes
    // from #9 to #20.
    if (FHistory.size() > 12) {
        FHistory.pop_front();
    }
}
