// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in GNOME's Wayland session, through XWayland, with Debian's screen reader
// listening: a game played to a win by the keyboard, every key given through the compositor as
// a user's, and the win told with its winning line, in speech and in braille. The test runs in
// the session of with-wayland-session.sh, and in it the reader's session of
// screen-reader-session.sh; the reader's log is in OMSEL_SPEECH_LOG, the program's path in
// OMSEL_PROGRAM.

#include "CompositorGame.h"
#include "CompositorInput.h"
#include "ReaderLog.h"
#include "Referee.h"
#include "ScreenGame.h"
#include "XWindow.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <memory>

class TestLecteurWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void winAndItsLineTold();
    void cleanupTestCase();

private:
    // Waits for the reader to say a text and to show it in braille, from where the logs were.
    QString Told(const QString &text, qsizetype spoken, qsizetype shown);

    std::unique_ptr<ReaderLog> FLog;
    std::unique_ptr<CompositorInput> FInput;
    std::unique_ptr<CompositorGame> FGame;
    QProcess FProgram;
    XWindow FWindow;
};

// The reader is up, then the program starts, its window becomes the active one and the reader
// follows it to the board.
void TestLecteurWayland::initTestCase()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    QVERIFY2(QFileInfo(program).isExecutable(), "OMSEL_PROGRAM does not name the program");
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), "No Wayland session");
    QVERIFY2(!qEnvironmentVariableIsEmpty("OMSEL_SPEECH_LOG"),
             "OMSEL_SPEECH_LOG does not name the reader's log");
    FLog = std::make_unique<ReaderLog>(qEnvironmentVariable("OMSEL_SPEECH_LOG"));
    X_VERIFY(FLog->Started());
    QString whyNot;
    FInput = ConnectCompositorInput(&whyNot);
    QVERIFY2(FInput, qPrintable(whyNot));
    FGame = std::make_unique<CompositorGame>(FWindow, *FInput);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    FProgram.setProcessEnvironment(environment);
    FProgram.setProcessChannelMode(QProcess::MergedChannels);
    const qsizetype before = FLog->Utterances().size();
    FProgram.start(program, {});
    QVERIFY2(FProgram.waitForStarted(), qPrintable(FProgram.errorString()));
    FWindow.Gone = WhenEnded(FProgram);
    X_VERIFY(FWindow.Find(GameCaption(), ReaderStartTimeout));
    X_VERIFY(BecomesActive(FWindow.Id(), ReaderStartTimeout));
    QVERIFY2(FLog->WaitFor(QStringLiteral("Plateau de jeu\\."), before, ReaderStartTimeout) >= 0,
             qPrintable(QStringLiteral("The reader never came to the board; it said:\n")
                        + FLog->Said()));
}

QString TestLecteurWayland::Told(const QString &text, qsizetype spoken, qsizetype shown)
{
    const QString pattern = QRegularExpression::escape(text);
    if (FLog->WaitFor(Output::Speech, pattern, spoken) < 0) {
        return QStringLiteral("the reader did not say \"%1\"; it said:\n%2")
                .arg(text, FLog->Utterances().mid(spoken).join(QLatin1Char('\n')));
    }
    if (FLog->WaitFor(Output::Braille, pattern, shown) < 0) {
        return QStringLiteral("the braille display did not show \"%1\"; it showed:\n%2")
                .arg(text, FLog->Lines(Output::Braille).mid(shown).join(QLatin1Char('\n')));
    }
    return {};
}

// A game started by the pointer, its first move a click, which gives the board the keyboard;
// then the columns' digits and Return, until the second player has four up the first column.
void TestLecteurWayland::winAndItsLineTold()
{
    X_VERIFY(FGame->Start());
    X_VERIFY(FGame->Play(3));
    for (const int column : {0, 1, 0, 1, 0, 1}) {
        X_VERIFY(FGame->Play(column, CompositorGame::By::Keyboard));
    }
    const qsizetype spoken = FLog->Lines(Output::Speech).size();
    const qsizetype shown = FLog->Lines(Output::Braille).size();
    X_VERIFY(FGame->Play(0, CompositorGame::By::Keyboard, CompositorGame::Then::Wins));
    const Player winner = Player::Numbered(3 - FGame->First);
    const QString line = QStringLiteral("Alignement : colonne 1, rangées 1 à 4.");
    X_VERIFY(Told(WinningMoveTold(winner, 1, 4, line), spoken, shown));
    const QString box = WinnerMessage(winner.Name).simplified();
    QVERIFY2(FLog->WaitFor(QRegularExpression::escape(box), spoken) >= 0,
             qPrintable(QStringLiteral("The winner's box was not read; the reader said:\n")
                        + FLog->Said()));
}

void TestLecteurWayland::cleanupTestCase()
{
    if (FProgram.state() != QProcess::NotRunning) {
        FProgram.kill();
        FProgram.waitForFinished();
    }
    if (const QByteArray output = FProgram.readAll(); !output.isEmpty()) {
        qInfo("The program's output:\n%s", output.constData());
    }
}

QTEST_MAIN(TestLecteurWayland)
#include "tst_lecteur_wayland.moc"
