// SPDX-License-Identifier: GPL-3.0-or-later
// The real program through one whole game under valgrind's memcheck, on its own Xvfb server with
// no window manager: played with xdotool, its end-of-game box dismissed from the keyboard, then
// closed by the WM_DELETE_WINDOW request a window manager sends for the close button. An error
// with a frame in the project's sources fails the test; the known reports of Qt and the system
// libraries are suppressed by valgrind.supp. The program's path comes in OMSEL_PROGRAM, the
// suppressions' in OMSEL_VALGRIND_SUPPRESSIONS and the source tree's in OMSEL_SOURCE_DIR.

#include "GameScreen.h"
#include "QuickWin.h"
#include "XWindow.h"

#include "ui/Version.h"
#include "vcl/Forms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Memcheck runs the program some twenty times slower than usual.
constexpr int StartTimeout = 180'000;
constexpr int StepTimeout = 60'000;
constexpr int ExitTimeout = 300'000;
// The program ignores a click less than 0.1 s after a move; a player pauses longer than that.
constexpr int PlayerPause = 500;
constexpr int ErrorExitCode = 99;

const QString Caption = QString::fromUtf8(OmselCaption);

// How many pixels of a cell of the grid are dark, as a token's black strokes are.
int DarkPixelsIn(const XWindow &window, int column, int gridRow)
{
    return DarkPixels(window.Shot(), CellRect(column, gridRow));
}

struct MemcheckError
{
    QString Kind;
    QString What;
    QStringList Frames;
    bool InProject = false;
    QString Suppression;
};

// The errors of memcheck's XML report. A program that ends abnormally may write errors past
// the report's end, so the report is read inside an element of its own. A frame is the
// project's when its source lies in the project's tree or, without debugging information, when
// it is in the program itself.
QList<MemcheckError> ReadReport(const QString &path, const QString &sourceDir,
                                const QString &program)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray xml = file.readAll();
    xml.replace("<?xml version=\"1.0\"?>", "");
    QXmlStreamReader reader("<report>" + xml + "</report>");
    QList<MemcheckError> errors;
    MemcheckError *error = nullptr;
    QString frameDir;
    QString frameFile;
    QString frameFunction;
    QString frameObject;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();
        if (reader.isStartElement()) {
            if (name == u"error") {
                error = &errors.emplace_back();
            } else if (!error) {
                continue;
            } else if (name == u"kind") {
                error->Kind = reader.readElementText();
            } else if (name == u"what" || (name == u"text" && error->What.isEmpty())) {
                error->What = reader.readElementText();
            } else if (name == u"frame") {
                frameDir.clear();
                frameFile.clear();
                frameFunction.clear();
                frameObject.clear();
            } else if (name == u"dir") {
                frameDir = reader.readElementText();
            } else if (name == u"file") {
                frameFile = reader.readElementText();
            } else if (name == u"fn") {
                frameFunction = reader.readElementText();
            } else if (name == u"obj") {
                frameObject = reader.readElementText();
            } else if (name == u"rawtext") {
                error->Suppression = reader.readElementText();
            }
        } else if (reader.isEndElement() && error) {
            if (name == u"frame") {
                const bool inProject = frameDir.isEmpty()
                        ? frameObject == program
                        : QDir::cleanPath(frameDir).startsWith(sourceDir + u'/');
                error->InProject = error->InProject || inProject;
                error->Frames.append(
                        QStringLiteral("%1 %2 (%3)")
                                .arg(inProject ? QStringLiteral("*") : QStringLiteral(" "),
                                     frameFunction,
                                     frameFile.isEmpty() ? frameObject
                                                         : frameDir + u'/' + frameFile));
            } else if (name == u"error") {
                error = nullptr;
            }
        }
    }
    return errors;
}

QString Describe(const MemcheckError &error)
{
    return QStringLiteral("%1: %2\n%3").arg(error.Kind, error.What, error.Frames.join(u'\n'));
}

} // namespace

class TestMemoire : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeGameHasNoMemoryError();
};

void TestMemoire::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("valgrind")).isEmpty(),
             "valgrind is missing: run scripts/setup.sh test");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestMemoire::wholeGameHasNoMemoryError()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    const QString sourceDir = QDir::cleanPath(qEnvironmentVariable("OMSEL_SOURCE_DIR"));
    const QString suppressions = qEnvironmentVariable("OMSEL_VALGRIND_SUPPRESSIONS");
    QVERIFY(QFile::exists(program) && QDir(sourceDir).exists() && QFile::exists(suppressions));
    QTemporaryDir work;
    const QString report = work.filePath(QStringLiteral("memcheck.xml"));
    QProcess memcheck;
    memcheck.setProcessChannelMode(QProcess::MergedChannels);
    memcheck.start(QStringLiteral("valgrind"),
                   {QStringLiteral("--tool=memcheck"),
                    QStringLiteral("--error-exitcode=%1").arg(ErrorExitCode),
                    QStringLiteral("--leak-check=full"),
                    QStringLiteral("--show-leak-kinds=definite"),
                    QStringLiteral("--errors-for-leak-kinds=definite"),
                    QStringLiteral("--suppressions=") + suppressions,
                    QStringLiteral("--gen-suppressions=all"), QStringLiteral("--xml=yes"),
                    QStringLiteral("--xml-file=") + report, program});
    QVERIFY2(memcheck.waitForStarted(), "valgrind does not start");
    const auto output
            = [&memcheck] { return QString::fromLocal8Bit(memcheck.readAllStandardOutput()); };

    XWindow window;
    const QString found = window.Find(Caption, StartTimeout);
    QVERIFY2(found.isEmpty(), qPrintable(found + QStringLiteral("\n") + output()));
    QVERIFY(QTest::qWaitFor([&] { return DarkPixelsIn(window, 0, 1) == 0; }, StepTimeout));

    // Whoever starts lines up four tokens in column 0 at the seventh move.
    X_VERIFY(window.ClickAt(NewGameButton.center()));
    for (int move = 0; move < int(QuickWin.size()); ++move) {
        const int column = QuickWin[move];
        const int gridRow = QuickWinLanding(move);
        X_VERIFY(window.ClickAt(OverColumn(column)));
        QVERIFY2(QTest::qWaitFor([&] { return DarkPixelsIn(window, column, gridRow) > 30; },
                                 StepTimeout),
                 qPrintable(QStringLiteral("move %1 never landed").arg(move + 1)));
        QTest::qWait(PlayerPause);
    }

    const QString messageCaption = vcl::TApplication::TitleFromProgramName(program);
    XWindow box;
    X_VERIFY(box.Find(messageCaption, StepTimeout));
    X_VERIFY(box.Focus());
    X_VERIFY(box.Key(QStringLiteral("Return")));
    QVERIFY2(QTest::qWaitFor([&] { return XWindow::Named(messageCaption).isEmpty(); }, StepTimeout),
             "the winner's box stays open");

    X_VERIFY(window.SendCloseRequest());
    QVERIFY2(memcheck.waitForFinished(ExitTimeout),
             qPrintable(QStringLiteral("the program does not end:\n") + output()));
    QCOMPARE(memcheck.exitStatus(), QProcess::NormalExit);
    const int exitCode = memcheck.exitCode();
    QVERIFY2(exitCode == 0 || exitCode == ErrorExitCode, qPrintable(output()));

    const QList<MemcheckError> errors
            = ReadReport(report, sourceDir, QFileInfo(program).canonicalFilePath());
    QCOMPARE(exitCode == ErrorExitCode, !errors.isEmpty());
    int ours = 0;
    for (const MemcheckError &error : errors) {
        if (error.InProject) {
            ++ours;
            qWarning("an error in the project's code (frames marked *):\n%s",
                     qPrintable(Describe(error)));
        } else {
            qWarning("an error outside the project's code, to suppress in valgrind.supp if it is "
                     "known:\n%s\n%s",
                     qPrintable(Describe(error)), qPrintable(error.Suppression));
        }
    }
    QVERIFY2(ours == 0,
             qPrintable(QStringLiteral("%1 memcheck errors in the project's code, listed above")
                                .arg(ours)));
}

QTEST_MAIN(TestMemoire)
#include "tst_memoire.moc"
