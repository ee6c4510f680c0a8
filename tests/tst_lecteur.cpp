// SPDX-License-Identifier: GPL-3.0-or-later
// The real program played by keyboard as a blind player plays it, with Debian's screen reader
// listening: what the reader says tells the whole game, each thing once. The test runs in the
// session of screen-reader-session.sh, which starts the reader; the reader's log is in
// OMSEL_SPEECH_LOG, the program's path in OMSEL_PROGRAM.

#include "XWindow.h"

#include "ui/Version.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

namespace {

// Timeouts are generous: the program may run under AddressSanitizer, several times slower.
constexpr int StartTimeout = 60'000; // the reader to start, the window to show
constexpr int SpeechTimeout = 30'000; // the reader to say what a key leads to
constexpr int ExitTimeout = 60'000; // the program to end once asked to
// A player's pace: a key pressed no sooner than this after the last text was told. The program
// takes a drop within 0.1 s of the last move's end for one pressed while the token fell, and
// ignores it; a player who listens is slower than that.
constexpr qint64 PlayerPace = 250; // milliseconds

const QString Caption = QString::fromUtf8(OmselCaption);
// How the reader tells a notification, as it comes into view.
const QString Notification = QStringLiteral("notification ");

// What the screen reader says, in order, read from its log as the log grows.
class SpeechLog
{
public:
    explicit SpeechLog(const QString &path) : FFile(path) { }

    // Every utterance so far, each run of spaces and line breaks in it made one space.
    const QStringList &Utterances()
    {
        Read();
        return FUtterances;
    }

    // Waits for an utterance, from an index on, that matches the pattern whole; returns its
    // index, or -1 once the timeout has passed.
    qsizetype WaitFor(const QString &pattern, qsizetype from, int timeout = SpeechTimeout)
    {
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
        qsizetype found = -1;
        const bool said = QTest::qWaitFor(
                [&] {
                    const QStringList &said = Utterances();
                    for (qsizetype at = from; at < said.size() && found < 0; ++at) {
                        found = whole.match(said[at]).hasMatch() ? at : -1;
                    }
                    return found >= 0;
                },
                timeout);
        return said ? found : -1;
    }

private:
    void Read()
    {
        if (!FFile.isOpen() && !FFile.open(QIODevice::ReadOnly)) {
            return;
        }
        FPending += FDecoder.decode(FFile.readAll());
        static const QRegularExpression utterance(QStringLiteral("SPEECH OUTPUT: '(.*?)' ?\\{"),
                                                  QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression space(QStringLiteral("\\s+"));
        qsizetype consumed = 0;
        for (const QRegularExpressionMatch &match : utterance.globalMatch(FPending)) {
            FUtterances.append(match.captured(1).replace(space, QStringLiteral(" ")).trimmed());
            consumed = match.capturedEnd();
        }
        // Keep only what may still begin an utterance.
        const qsizetype open = FPending.indexOf(QStringLiteral("SPEECH OUTPUT: '"), consumed);
        FPending.remove(0, open >= 0 ? open : std::max(consumed, FPending.size() - 32));
    }

    QFile FFile;
    QStringDecoder FDecoder {QStringDecoder::Utf8};
    QString FPending;
    QStringList FUtterances;
};

// A player as the program names them to the reader.
struct Player
{
    QString Name;
    QString Token;
    QString Who() const { return QStringLiteral("%1 (%2)").arg(Name, Token); }
};

} // namespace

class TestLecteur : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeGameByEar();
    void cleanupTestCase();

private:
    // Presses a key (as xdotool names it) and waits for the reader to tell the program's
    // notification; remembers where in the speech it should be the only one.
    QString Tell(const QString &key, const QString &told);
    // Why the speech since the first told notification does not hold each told one once, and
    // no other notification; empty when it does.
    QString EachToldOnce();
    QString Said() { return FSpeech->Utterances().join(QStringLiteral("\n")); }

    std::unique_ptr<SpeechLog> FSpeech;
    QProcess FProgram;
    XWindow FWindow;
    // Each notification told, and the utterance index from which it was awaited.
    QList<std::pair<QString, qsizetype>> FTold;
    QElapsedTimer FSinceTold;
};

// The reader is up, then the program starts and the reader follows its window to the board.
void TestLecteur::initTestCase()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    QVERIFY2(QFileInfo(program).isExecutable(), "OMSEL_PROGRAM does not name the program");
    const QString log = qEnvironmentVariable("OMSEL_SPEECH_LOG");
    QVERIFY2(!log.isEmpty(), "OMSEL_SPEECH_LOG does not name the reader's log");
    FSpeech = std::make_unique<SpeechLog>(log);
    if (FSpeech->WaitFor(QStringLiteral("Screen reader on\\."), 0, StartTimeout) < 0) {
        QFile output(qEnvironmentVariable("OMSEL_READER_OUTPUT"));
        output.open(QIODevice::ReadOnly);
        QFAIL(qPrintable(QStringLiteral("The screen reader did not start; it printed:\n")
                         + QString::fromLocal8Bit(output.readAll())));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    FProgram.setProcessEnvironment(environment);
    FProgram.setProcessChannelMode(QProcess::MergedChannels);
    const qsizetype before = FSpeech->Utterances().size();
    FProgram.start(program, {});
    QVERIFY2(FProgram.waitForStarted(), qPrintable(FProgram.errorString()));
    X_VERIFY(FWindow.Find(Caption, StartTimeout));
    X_VERIFY(FWindow.Focus());
    QVERIFY2(FSpeech->WaitFor(QStringLiteral("Plateau de jeu\\."), before, StartTimeout) >= 0,
             qPrintable(QStringLiteral("The reader never came to the board; it said:\n") + Said()));
}

QString TestLecteur::Tell(const QString &key, const QString &told)
{
    if (FSinceTold.isValid()) {
        QTest::qWait(int(std::max<qint64>(PlayerPace - FSinceTold.elapsed(), 0)));
    }
    const qsizetype from = FSpeech->Utterances().size();
    if (const QString why = FWindow.Key(key); !why.isEmpty()) {
        return why;
    }
    if (FSpeech->WaitFor(QRegularExpression::escape(Notification + told), from) < 0) {
        return QStringLiteral("after %1 the reader did not say \"%2\"; it said:\n%3")
                .arg(key, told, FSpeech->Utterances().mid(from).join(QLatin1Char('\n')));
    }
    FTold.append({told, from});
    FSinceTold.start();
    return {};
}

// Who starts, each column chosen and how full, each move with its player, its column and where
// its token came to rest (rows counted from the drop row, as the board's table counts them),
// whose turn follows, a full column and a finished game refusing the drop, and the winner.
void TestLecteur::wholeGameByEar()
{
    const QString refused = QStringLiteral("Pas de partie en cours : coup refusé.");
    X_VERIFY(Tell(QStringLiteral("Return"), refused));

    X_VERIFY(FWindow.Key(QStringLiteral("Tab")));
    const qsizetype start = FSpeech->Utterances().size();
    X_VERIFY(FWindow.Key(QStringLiteral("space")));
    const QString began
            = QStringLiteral("Nouvelle partie : Joueur ([12]) \\(([XO])\\) commence\\.");
    const qsizetype at = FSpeech->WaitFor(Notification + began, start);
    QVERIFY2(at >= 0,
             qPrintable(QStringLiteral("No new game was told; the reader said:\n") + Said()));
    const QRegularExpressionMatch who
            = QRegularExpression(began).match(FSpeech->Utterances()[at].mid(Notification.size()));
    const bool firstIsOne = who.captured(1) == QStringLiteral("1");
    QCOMPARE(who.captured(2), firstIsOne ? QStringLiteral("X") : QStringLiteral("O"));
    FTold.append({FSpeech->Utterances()[at].mid(Notification.size()), start});
    const Player one {QStringLiteral("Joueur 1"), QStringLiteral("X")};
    const Player two {QStringLiteral("Joueur 2"), QStringLiteral("O")};
    const Player &first = firstIsOne ? one : two;
    const Player &second = firstIsOne ? two : one;

    const qsizetype back = FSpeech->Utterances().size();
    X_VERIFY(FWindow.Key(QStringLiteral("shift+Tab")));
    QVERIFY(FSpeech->WaitFor(QStringLiteral("Plateau de jeu\\."), back) >= 0);

    const auto move = [](const Player &player, int column, int row, const Player *next) {
        const QString landed = QStringLiteral("%1 : colonne %2, ligne %3.")
                                       .arg(player.Who())
                                       .arg(column)
                                       .arg(row);
        return next ? landed + QStringLiteral(" À %1 de jouer.").arg(next->Who()) : landed;
    };
    // One key at a time, each told: a player chooses the column before each drop.
    const QList<std::pair<QString, QString>> game {
            {"3", "Colonne 3 : 6 cases libres."},          {"Return", move(first, 3, 7, &second)},
            {"Left", "Colonne 2 : 6 cases libres."},       {"Right", "Colonne 3 : 5 cases libres."},
            {"Return", move(second, 3, 6, &first)},        {"End", "Colonne 7 : 6 cases libres."},
            {"Home", "Colonne 1 : 6 cases libres."},       {"3", "Colonne 3 : 4 cases libres."},
            {"Return", move(first, 3, 5, &second)},        {"3", "Colonne 3 : 3 cases libres."},
            {"space", move(second, 3, 4, &first)},         {"3", "Colonne 3 : 2 cases libres."},
            {"Down", move(first, 3, 3, &second)},          {"3", "Colonne 3 : 1 case libre."},
            {"Return", move(second, 3, 2, &first)},        {"3", "Colonne 3 : pleine."},
            {"Return", "Colonne 3 pleine : coup refusé."}, {"1", "Colonne 1 : 6 cases libres."},
            {"Return", move(first, 1, 7, &second)},        {"2", "Colonne 2 : 6 cases libres."},
            {"Return", move(second, 2, 7, &first)},        {"1", "Colonne 1 : 5 cases libres."},
            {"Return", move(first, 1, 6, &second)},        {"2", "Colonne 2 : 5 cases libres."},
            {"Return", move(second, 2, 6, &first)},        {"1", "Colonne 1 : 4 cases libres."},
            {"Return", move(first, 1, 5, &second)},        {"2", "Colonne 2 : 4 cases libres."},
            {"Return", move(second, 2, 5, &first)},        {"1", "Colonne 1 : 3 cases libres."},
    };
    for (const auto &[key, told] : game) {
        X_VERIFY(Tell(key, told));
    }

    const qsizetype winning = FSpeech->Utterances().size();
    X_VERIFY(Tell(QStringLiteral("Return"), move(first, 1, 4, nullptr)));
    const QString winner
            = QRegularExpression::escape(first.Name + QStringLiteral(" is the winner !"));
    QVERIFY2(FSpeech->WaitFor(winner, winning) >= 0,
             qPrintable(QStringLiteral("The winner was not told; the reader said:\n") + Said()));
    const qsizetype boxOpen = FSpeech->Utterances().size();
    QVERIFY(FSpeech->WaitFor(QStringLiteral("OK push button\\."), winning) >= 0);
    X_VERIFY(FWindow.Key(QStringLiteral("Return")));
    QVERIFY(FSpeech->WaitFor(QStringLiteral("Plateau de jeu\\."), boxOpen) >= 0);
    X_VERIFY(Tell(QStringLiteral("Return"), refused));

    const QStringList said = FSpeech->Utterances();
    QCOMPARE(said.filter(QRegularExpression(QRegularExpression::anchoredPattern(winner))).size(),
             1);
    const QString why = EachToldOnce();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

QString TestLecteur::EachToldOnce()
{
    const QStringList said = FSpeech->Utterances();
    for (qsizetype step = 0; step < FTold.size(); ++step) {
        const auto &[told, from] = FTold[step];
        const qsizetype to = step + 1 < FTold.size() ? FTold[step + 1].second : said.size();
        const QStringList notifications
                = said.mid(from, to - from)
                          .filter(QRegularExpression(QStringLiteral("^") + Notification));
        if (notifications != QStringList {Notification + told}) {
            return QStringLiteral("where \"%1\" was told, the reader said:\n%2")
                    .arg(told, said.mid(from, to - from).join(QLatin1Char('\n')));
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
