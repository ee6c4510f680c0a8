// SPDX-License-Identifier: GPL-3.0-or-later
// The real program played by keyboard as a blind player plays it, with Debian's screen reader
// listening: what the reader says, and what it shows on a braille display, tells the whole
// game, each thing once, and the board whenever the player asks. The test runs in the session of
// screen-reader-session.sh, which starts the reader; the reader's log is in OMSEL_SPEECH_LOG,
// the program's path in OMSEL_PROGRAM.

#include "GameScreen.h"
#include "ReaderLog.h"
#include "XWindow.h"

#include "ui/Version.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int ExitTimeout = 60'000; // the program to end once asked to, in milliseconds
// A player's pace: a key pressed no sooner than this after the last text was told. The program
// takes a drop within 0.1 s of the last move's end for one pressed while the token fell, and
// ignores it; a player who listens is slower than that.
constexpr qint64 PlayerPace = 250; // milliseconds

const QString Caption = QString::fromUtf8(OmselCaption);
// How the reader would tell a notification by its role, which the program's need not repeat.
const QString RoleWord = QStringLiteral("notification");

// A row as the program reads it out: its number from the bottom, then its seven cells, a dot
// for an empty one.
QString RowSaid(const Grid &grid, int row)
{
    QStringList cells;
    for (int column = 0; column < Columns; ++column) {
        cells.append(QString(QLatin1Char(Letter(grid[column][Rows + 1 - row]))));
    }
    return QStringLiteral("Rangée %1 : %2").arg(row).arg(cells.join(QLatin1Char(' ')));
}

// A row as the reader's flat review shows it: each cell's short name, its token or "vide", its
// column and its row, and the reader's mark for the line's end.
// How flat review names a cell of the winning line, after its token and place.
const QString WonCell = QStringLiteral(", gagnant");

QString RowReviewed(const Grid &grid, const Marks &marks, int row)
{
    QStringList cells;
    for (int column = 0; column < Columns; ++column) {
        const Token token = grid[column][Rows + 1 - row];
        const QString shown = token == Token::None ? QStringLiteral("vide")
                                                   : QString(QLatin1Char(Letter(token)));
        const bool won = marks[Rows - row][column] == u'#';
        cells.append(QStringLiteral("%1 c%2 r%3").arg(shown).arg(column + 1).arg(row)
                     + (won ? WonCell : QString()));
    }
    return cells.join(QLatin1Char(' ')) + QStringLiteral(" $l");
}

// The whole board as the program reads it out: the rows from the bottom up to the highest
// that holds a token, then the empty ones above in one go.
QString BoardSaid(const Grid &grid)
{
    const auto empty
            = [&grid](int row) { return RowSaid(grid, row).count(QLatin1Char('.')) == Columns; };
    int height = Rows;
    while (height > 0 && empty(height)) {
        --height;
    }
    if (height == 0) {
        return QStringLiteral("Plateau vide.");
    }
    QStringList rows;
    for (int row = 1; row <= height; ++row) {
        rows.append(RowSaid(grid, row));
    }
    if (height == Rows - 1) {
        rows.append(QStringLiteral("rangée %1 vide.").arg(Rows));
    } else if (height < Rows) {
        rows.append(QStringLiteral("rangées %1 à %2 vides.").arg(height + 1).arg(Rows));
    }
    return rows.join(QStringLiteral(" ; "));
}

} // namespace

class TestLecteur : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeGameByEarAndBraille();
    void cleanupTestCase();

private:
    // Presses a key (as xdotool names it) and waits for the reader to say the program's text
    // and to show it in braille; remembers where in the speech and braille it should be the
    // only one.
    QString Tell(const QString &key, const QString &told);
    // Waits for a text the program told, as Tell does, once the key has been pressed.
    QString Told(const QString &key, const QString &told, qsizetype spoken, qsizetype shown);
    // Asks for the board, or a row, and checks that what is told is what the screen shows.
    QString AskForTheBoard();
    // Reviews the window line by line, down from the board's focus, and checks that each
    // board row is one line of its cells' short names, as the screen shows them, that fits two
    // pans of a 40-cell braille display.
    QString ReviewTheRows();
    // Why the speech and braille since the first told text do not hold each told one once,
    // or name the notification's role; empty when they do.
    QString EachToldOnce();
    QString Said() { return FLog->Said(); }

    std::unique_ptr<ReaderLog> FLog;
    QProcess FProgram;
    XWindow FWindow;
    // Each text told, and the speech and braille indices from which it was awaited.
    struct ToldText
    {
        QString text;
        qsizetype spoken;
        qsizetype shown;
    };
    QList<ToldText> FTold;
    QElapsedTimer FSinceTold;
};

// The reader is up, then the program starts and the reader follows its window to the board,
// a table of the board's six rows.
void TestLecteur::initTestCase()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    QVERIFY2(QFileInfo(program).isExecutable(), "OMSEL_PROGRAM does not name the program");
    const QString log = qEnvironmentVariable("OMSEL_SPEECH_LOG");
    QVERIFY2(!log.isEmpty(), "OMSEL_SPEECH_LOG does not name the reader's log");
    FLog = std::make_unique<ReaderLog>(log);
    X_VERIFY(FLog->Started());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    FProgram.setProcessEnvironment(environment);
    FProgram.setProcessChannelMode(QProcess::MergedChannels);
    const qsizetype before = FLog->Utterances().size();
    FProgram.start(program, {});
    QVERIFY2(FProgram.waitForStarted(), qPrintable(FProgram.errorString()));
    X_VERIFY(FWindow.Find(Caption, ReaderStartTimeout));
    X_VERIFY(FWindow.Focus());
    const qsizetype board
            = FLog->WaitFor(QStringLiteral("Plateau de jeu\\."), before, ReaderStartTimeout);
    QVERIFY2(board >= 0,
             qPrintable(QStringLiteral("The reader never came to the board; it said:\n") + Said()));
    QVERIFY2(FLog->WaitFor(QStringLiteral("table with 6 rows 7 columns\\."), board) == board + 1,
             qPrintable(QStringLiteral("The board is not told as a table of its six rows; the "
                                       "reader said:\n")
                        + Said()));
}

QString TestLecteur::Tell(const QString &key, const QString &told)
{
    if (FSinceTold.isValid()) {
        QTest::qWait(int(std::max<qint64>(PlayerPace - FSinceTold.elapsed(), 0)));
    }
    const qsizetype spoken = FLog->Lines(Output::Speech).size();
    const qsizetype shown = FLog->Lines(Output::Braille).size();
    if (const QString why = FWindow.Key(key); !why.isEmpty()) {
        return why;
    }
    return Told(key, told, spoken, shown);
}

QString TestLecteur::Told(const QString &key, const QString &told, qsizetype spoken,
                          qsizetype shown)
{
    if (FLog->WaitFor(Output::Speech, QRegularExpression::escape(told), spoken) < 0) {
        return QStringLiteral("after %1 the reader did not say \"%2\"; it said:\n%3")
                .arg(key, told, FLog->Utterances().mid(spoken).join(QLatin1Char('\n')));
    }
    if (FLog->WaitFor(Output::Braille, QRegularExpression::escape(told), shown) < 0) {
        return QStringLiteral("after %1 the braille display did not show \"%2\"; it showed:\n%3")
                .arg(key, told, FLog->Lines(Output::Braille).mid(shown).join(QLatin1Char('\n')));
    }
    FTold.append({told, spoken, shown});
    FSinceTold.start();
    return {};
}

// The board and its bottom row, as the screen shows them; the turn with the column.
QString TestLecteur::AskForTheBoard()
{
    if (const QString why = FWindow.Locate(); !why.isEmpty()) {
        return why;
    }
    const Grid shown = ReadGrid(FWindow.Shot());
    if (const QString why = Tell(QStringLiteral("p"), BoardSaid(shown)); !why.isEmpty()) {
        return QStringLiteral("%1\nThe screen shows:\n%2").arg(why, Describe(shown));
    }
    for (const int row : {1, 2, Rows}) {
        const QString key = QStringLiteral("ctrl+%1").arg(row);
        if (const QString why = Tell(key, RowSaid(shown, row)); !why.isEmpty()) {
            return QStringLiteral("%1\nThe screen shows:\n%2").arg(why, Describe(shown));
        }
    }
    return {};
}

// Who starts, each column chosen with its tokens from the bottom up and its free cells, each
// move with its player, its column and its row counted from the bottom (the first token of a
// column in row 1), whose turn follows, a full column and a finished game refusing the drop,
// the board and the turn when asked, and the winner: all said and shown in braille.
void TestLecteur::wholeGameByEarAndBraille()
{
    const QString refused = QStringLiteral("Pas de partie en cours : coup refusé. "
                                           "Tabulation puis Espace pour en commencer une.");
    X_VERIFY(Tell(QStringLiteral("Return"), refused));

    X_VERIFY(FWindow.Key(QStringLiteral("Tab")));
    const qsizetype start = FLog->Lines(Output::Speech).size();
    const qsizetype startShown = FLog->Lines(Output::Braille).size();
    X_VERIFY(FWindow.Key(QStringLiteral("space")));
    const QString began
            = QStringLiteral("Nouvelle partie : Joueur ([12]) \\(([XO])\\) commence\\.");
    const qsizetype at = FLog->WaitFor(began, start);
    QVERIFY2(at >= 0,
             qPrintable(QStringLiteral("No new game was told; the reader said:\n") + Said()));
    const QString beganText = FLog->Utterances()[at];
    const QRegularExpressionMatch who = QRegularExpression(began).match(beganText);
    const bool firstIsOne = who.captured(1) == QStringLiteral("1");
    QCOMPARE(who.captured(2), firstIsOne ? QStringLiteral("X") : QStringLiteral("O"));
    X_VERIFY(Told(QStringLiteral("space"), beganText, start, startShown));
    const Player one = Player::Numbered(1);
    const Player two = Player::Numbered(2);
    const Player &first = firstIsOne ? one : two;
    const Player &second = firstIsOne ? two : one;

    const qsizetype back = FLog->Utterances().size();
    X_VERIFY(FWindow.Key(QStringLiteral("shift+Tab")));
    QVERIFY(FLog->WaitFor(QStringLiteral("Plateau de jeu\\."), back) >= 0);

    const QString f = first.Token;
    const QString s = second.Token;
    // One key at a time, each told: a player chooses the column before each drop.
    const QList<std::pair<QString, QString>> opening {
            {"3", "Colonne 3 : vide ; 6 cases libres."},
            {"Return", MoveTold(first, 3, 1, &second)},
            {"Left", "Colonne 2 : vide ; 6 cases libres."},
            {"Right", QStringLiteral("Colonne 3 : %1 ; 5 cases libres.").arg(f)},
            {"Return", MoveTold(second, 3, 2, &first)},
            {"End", "Colonne 7 : vide ; 6 cases libres."},
            {"Home", "Colonne 1 : vide ; 6 cases libres."},
            {"3", QStringLiteral("Colonne 3 : %1, %2 ; 4 cases libres.").arg(f, s)},
            {"Return", MoveTold(first, 3, 3, &second)},
            {"3", QStringLiteral("Colonne 3 : %1, %2, %1 ; 3 cases libres.").arg(f, s)},
            {"space", MoveTold(second, 3, 4, &first)},
            {"t", QStringLiteral("À %1 de jouer, colonne 3.").arg(first.Who())},
            {"3", QStringLiteral("Colonne 3 : %1, %2, %1, %2 ; 2 cases libres.").arg(f, s)},
            {"Down", MoveTold(first, 3, 5, &second)},
            {"3", QStringLiteral("Colonne 3 : %1, %2, %1, %2, %1 ; 1 case libre.").arg(f, s)},
            {"Return", MoveTold(second, 3, 6, &first)},
            {"c", QStringLiteral("Colonne 3 : %1, %2, %1, %2, %1, %2 ; pleine.").arg(f, s)},
            {"Return", "Colonne 3 pleine : coup refusé."},
            {"1", "Colonne 1 : vide ; 6 cases libres."},
            {"Return", MoveTold(first, 1, 1, &second)},
            {"2", "Colonne 2 : vide ; 6 cases libres."},
            {"Return", MoveTold(second, 2, 1, &first)},
    };
    for (const auto &[key, told] : opening) {
        X_VERIFY(Tell(key, told));
    }
    X_VERIFY(AskForTheBoard());
    const QList<std::pair<QString, QString>> ending {
            {"1", QStringLiteral("Colonne 1 : %1 ; 5 cases libres.").arg(f)},
            {"Return", MoveTold(first, 1, 2, &second)},
            {"2", QStringLiteral("Colonne 2 : %1 ; 5 cases libres.").arg(s)},
            {"Return", MoveTold(second, 2, 2, &first)},
            {"1", QStringLiteral("Colonne 1 : %1, %1 ; 4 cases libres.").arg(f)},
            {"Return", MoveTold(first, 1, 3, &second)},
            {"2", QStringLiteral("Colonne 2 : %1, %1 ; 4 cases libres.").arg(s)},
            {"Return", MoveTold(second, 2, 3, &first)},
            {"1", QStringLiteral("Colonne 1 : %1, %1, %1 ; 3 cases libres.").arg(f)},
    };
    for (const auto &[key, told] : ending) {
        X_VERIFY(Tell(key, told));
    }

    const qsizetype winning = FLog->Utterances().size();
    X_VERIFY(Tell(QStringLiteral("Return"),
                  WinningMoveTold(first, 1, 4,
                                  QStringLiteral("Alignement : colonne 1, rangées 1 à 4."))));
    const QString winner
            = QRegularExpression::escape(first.Name + QStringLiteral(" is the winner !"));
    QVERIFY2(FLog->WaitFor(winner, winning) >= 0,
             qPrintable(QStringLiteral("The winner was not told; the reader said:\n") + Said()));
    const qsizetype boxOpen = FLog->Utterances().size();
    QVERIFY(FLog->WaitFor(QStringLiteral("OK push button\\."), winning) >= 0);
    X_VERIFY(FWindow.Key(QStringLiteral("Return")));
    QVERIFY(FLog->WaitFor(QStringLiteral("Plateau de jeu\\."), boxOpen) >= 0);
    X_VERIFY(Tell(QStringLiteral("Return"), refused));
    X_VERIFY(Tell(QStringLiteral("t"),
                  QStringLiteral("Pas de partie en cours. "
                                 "Tabulation puis Espace pour en commencer une.")));
    X_VERIFY(AskForTheBoard());

    X_VERIFY(ReviewTheRows());

    const QStringList said = FLog->Utterances();
    QCOMPARE(said.filter(QRegularExpression(QRegularExpression::anchoredPattern(winner))).size(),
             1);
    const QString why = EachToldOnce();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

QString TestLecteur::ReviewTheRows()
{
    constexpr int BrailleCells = 40;
    // The window's lines below the drop row: the board's six and the right-hand panel's.
    constexpr int LinesToReview = 12;
    const QImage shot = FWindow.Shot();
    const Grid shown = ReadGrid(shot);
    const Marks marks = ReadMarks(shot);
    const qsizetype start = FLog->Lines(Output::Braille).size();
    // The bottom row is the window's last line.
    const QString last = RowReviewed(shown, marks, 1);
    for (int line = 0;
         line <= LinesToReview && !FLog->Lines(Output::Braille).mid(start).contains(last); ++line) {
        const qsizetype from = FLog->Lines(Output::Braille).size();
        // Orca's flat review keys on the keypad: the current line, then the next one.
        const QString key = line == 0 ? QStringLiteral("KP_Up") : QStringLiteral("KP_Page_Up");
        if (const QString why = FWindow.Key(key); !why.isEmpty()) {
            return why;
        }
        if (FLog->WaitFor(Output::Braille, QStringLiteral(".*"), from) < 0) {
            break;
        }
    }
    const QStringList reviewed = FLog->Lines(Output::Braille).mid(start);
    for (int row = 1; row <= Rows; ++row) {
        const QString expected = RowReviewed(shown, marks, row);
        if (reviewed.count(expected) != 1) {
            return QStringLiteral("flat review did not show row %1 once as \"%2\"; it showed:\n%3")
                    .arg(row)
                    .arg(expected, reviewed.join(QLatin1Char('\n')));
        }
        // The winning line's cells say so at some length: only they may take a row past two
        // pans.
        if (QString(expected).remove(WonCell).size() > 2 * BrailleCells) {
            return QStringLiteral("row %1 takes more than two pans: %2").arg(row).arg(expected);
        }
    }
    return {};
}

QString TestLecteur::EachToldOnce()
{
    const QStringList said = FLog->Lines(Output::Speech);
    const QStringList shown = FLog->Lines(Output::Braille);
    const auto window = [](const QStringList &lines, qsizetype from, qsizetype to) {
        return lines.mid(from, to - from);
    };
    for (qsizetype step = 0; step < FTold.size(); ++step) {
        const ToldText &told = FTold[step];
        const bool last = step + 1 == FTold.size();
        const QStringList spoken
                = window(said, told.spoken, last ? said.size() : FTold[step + 1].spoken);
        const QStringList braille
                = window(shown, told.shown, last ? shown.size() : FTold[step + 1].shown);
        const bool roleTold
                = !spoken.filter(QRegularExpression(QStringLiteral("^") + RoleWord)).isEmpty();
        if (spoken.count(told.text) != 1 || roleTold) {
            return QStringLiteral("where \"%1\" was told, the reader said:\n%2")
                    .arg(told.text, spoken.join(QLatin1Char('\n')));
        }
        if (braille.count(told.text) != 1) {
            return QStringLiteral("where \"%1\" was told, the braille display showed:\n%2")
                    .arg(told.text, braille.join(QLatin1Char('\n')));
        }
    }
    return {};
}

// The program ends as a window manager's close button ends it.
void TestLecteur::cleanupTestCase()
{
    if (FProgram.state() != QProcess::NotRunning) {
        FWindow.SendCloseRequest();
        if (!FProgram.waitForFinished(ExitTimeout)) {
            FProgram.kill();
            FProgram.waitForFinished();
            QFAIL("The program did not end after the close request");
        }
    }
    const QByteArray output = FProgram.readAll();
    if (!output.isEmpty()) {
        qInfo("The program's output:\n%s", output.constData());
    }
    QCOMPARE(FProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProgram.exitCode(), 0);
}

QTEST_MAIN(TestLecteur)
#include "tst_lecteur.moc"
