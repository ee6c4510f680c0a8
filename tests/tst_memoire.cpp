// SPDX-License-Identifier: GPL-3.0-or-later
// The real program through one whole game under valgrind's memcheck, on its own Xvfb server with
// no window manager: played with xdotool, its end-of-game box dismissed from the keyboard, then
// closed by the WM_DELETE_WINDOW request a window manager sends for the close button. An error
// with a frame in the project's sources fails the test; the known reports of Qt and the system
// libraries are suppressed by valgrind.supp. The program's path comes in OMSEL_PROGRAM, the
// suppressions' in OMSEL_VALGRIND_SUPPRESSIONS and the source tree's in OMSEL_SOURCE_DIR.

#include "XWindow.h"

#include "ui/Disposition.h"
#include "ui/Version.h"
#include "vcl/Grids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

namespace {

// Memcheck runs the program some twenty times slower than usual.
constexpr int StartTimeout = 180'000;
constexpr int StepTimeout = 60'000;
constexpr int ExitTimeout = 300'000;
constexpr int ToolTimeout = 30'000;
// The program ignores a click less than 0.1 s after a move; a player pauses longer than that.
constexpr int PlayerPause = 500;
constexpr int ErrorExitCode = 99;

const QString Caption = WholeName(QString::fromUtf8(OmselCaption));
const QString MessageCaption = QStringLiteral("^Omseldravik$");

// In window coordinates: the grid's cells start inside its edge; grid row 0 is the drop row.
QRect CellRect(int column, int gridRow)
{
    using Metrics = vcl::TGridMetrics;
    const QPoint client
            = Disposition::Grille.topLeft() + QPoint(Metrics::BorderWidth, Metrics::BorderWidth);
    return {client.x() + column * Metrics::ColPitch, client.y() + gridRow * Metrics::RowPitch,
            Metrics::DefaultColWidth, Metrics::DefaultRowHeight};
}
constexpr QPoint NewGameButton(477, 28);

struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A failed request (a window gone, say) is reported by the reply, not by ending the test.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Runs xdotool; its output, or nothing when it fails.
QString Xdotool(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(ToolTimeout) || xdotool.exitStatus() != QProcess::NormalExit
        || xdotool.exitCode() != 0) {
        return {};
    }
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
}

// The shown window with this caption, 0 when there is none.
Window FindWindow(const QString &caption)
{
    const QString found = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), caption});
    return found.section(u'\n', 0, 0).toULong();
}

void Click(Window window, QPoint at)
{
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
             QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// How many pixels of a window's rectangle are dark, as a token's black strokes are; -1 when
// the window cannot be read.
int DarkPixels(Display *display, Window window, const QRect &rect)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return -1;
    }
    XImage *image = XGetImage(display, window, rect.x(), rect.y(), rect.width(), rect.height(),
                              AllPlanes, ZPixmap);
    if (!image) {
        return -1;
    }
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        return int((pixel & mask) >> std::countr_zero(mask)) * 255
                / int(mask >> std::countr_zero(mask));
    };
    int dark = 0;
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int grey
                    = (channel(pixel, image->red_mask) * 11 + channel(pixel, image->green_mask) * 16
                       + channel(pixel, image->blue_mask) * 5)
                    / 32;
            dark += grey < 100 ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return dark;
}

// Asks a window to close as a window manager does for its close button; false if the window
// does not take part in that protocol.
bool SendDeleteWindow(Display *display, Window window)
{
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom *listed = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &listed, &count)) {
        return false;
    }
    const bool takesPart = std::find(listed, listed + count, deleteWindow) != listed + count;
    XFree(listed);
    if (!takesPart) {
        return false;
    }
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return true;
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

private:
    DisplayPtr display;
};

void TestMemoire::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("valgrind")).isEmpty(),
             "valgrind is missing: run scripts/setup.sh test");
    display.reset(XOpenDisplay(nullptr));
    QVERIFY2(display, "no X display to play on");
    XSetErrorHandler(IgnoreXError);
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

    Window window = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (window = FindWindow(Caption)) != 0; }, StartTimeout),
             qPrintable(QStringLiteral("the window never showed:\n") + output()));
    QVERIFY(QTest::qWaitFor([&] { return DarkPixels(display.get(), window, CellRect(0, 1)) == 0; },
                            StepTimeout));

    // Whoever starts lines up four tokens in column 0 at the seventh move.
    Click(window, NewGameButton);
    const std::array<int, 7> columns {0, 1, 0, 1, 0, 1, 0};
    for (std::size_t move = 0; move < columns.size(); ++move) {
        const int column = columns[move];
        const int gridRow = 6 - static_cast<int>(move) / 2;
        Click(window, CellRect(column, 3).center());
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return DarkPixels(display.get(), window, CellRect(column, gridRow))
                                     > 30;
                         },
                         StepTimeout),
                 qPrintable(QStringLiteral("move %1 never landed").arg(move + 1)));
        QTest::qWait(PlayerPause);
    }

    Window box = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (box = FindWindow(MessageCaption)) != 0; }, StepTimeout),
             "the winner was not announced");
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(box),
             QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(QTest::qWaitFor([&] { return FindWindow(MessageCaption) == 0; }, StepTimeout),
             "the winner's box stays open");

    QVERIFY2(SendDeleteWindow(display.get(), window), "the window takes no close request");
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

QTEST_GUILESS_MAIN(TestMemoire)
#include "tst_memoire.moc"
