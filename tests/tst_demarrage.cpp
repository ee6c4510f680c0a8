// SPDX-License-Identifier: GPL-3.0-or-later
// The start's choices made from the environment alone, before Qt opens any platform: where the
// window will show, the one line that says why it cannot, and whether a session bus is worth
// looking for. The real program's starts test the same through its own process.

#include "desktop/Startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The variables the start reads, set as a row asks (an absent value unsets one) for as long as
// the object lives, then put back.
class Environment
{
public:
    explicit Environment(const std::map<QByteArray, std::optional<QByteArray>> &values)
    {
        for (const char *name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
              "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"}) {
            FSaved[name] = qEnvironmentVariableIsSet(name)
                    ? std::optional<QByteArray>(qgetenv(name))
                    : std::nullopt;
            Set(name, values.contains(name) ? values.at(name) : std::nullopt);
        }
    }
    ~Environment()
    {
        for (const auto &[name, value] : FSaved) {
            Set(name, value);
        }
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

private:
    static void Set(const QByteArray &name, const std::optional<QByteArray> &value)
    {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }

    std::map<QByteArray, std::optional<QByteArray>> FSaved;
};

// What a call writes to standard error.
template<typename Call>
QString StandardErrorOf(Call call)
{
    QTemporaryFile file;
    if (!file.open()) {
        qFatal("no temporary file for standard error");
    }
    std::fflush(stderr);
    const int real = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    call();
    std::fflush(stderr);
    dup2(real, STDERR_FILENO);
    close(real);
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

// How a start that ends the process ended: what it wrote to standard error, and its exit status
// (-1 when a signal ended it). It runs in a child process.
struct Ending
{
    QString said;
    int status = -1;
};

template<typename Start>
Ending EndingOf(Start start)
{
    QTemporaryFile file;
    if (!file.open()) {
        qFatal("no temporary file for standard error");
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(file.handle(), STDERR_FILENO);
        start();
        std::_Exit(EXIT_SUCCESS);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return {QStringLiteral("(the start could not be run)"), -1};
    }
    file.seek(0);
    return {QString::fromLocal8Bit(file.readAll()), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

using Variables = std::map<QByteArray, std::optional<QByteArray>>;

// A message handler that writes each message in one line on standard error, as Qt's own does,
// with its kind before it.
void WriteMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    const char *kind = type == QtWarningMsg ? "warning" : type == QtInfoMsg ? "info" : "other";
    std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
}

// What the X libraries write straight to standard error.
void WriteRaw(const char *line)
{
    std::fprintf(stderr, "%s\n", line);
}

QString NoDisplay(const QString &reason)
{
    return QStringLiteral("No display to show the window on: %1.\n").arg(reason);
}

} // namespace

Q_DECLARE_METATYPE(Variables)

class TestDemarrage : public QObject
{
    Q_OBJECT

private slots:
    void platformChosenFromTheEnvironment_data();
    void platformChosenFromTheEnvironment();
    void busLookedForOnlyWhereOneCanBe_data();
    void busLookedForOnlyWhereOneCanBe();
    void fatalMessageToldForWhatItIs_data();
    void fatalMessageToldForWhatItIs();
    void messagesPassedOnOnceTheWindowIsUp_data();
    void messagesPassedOnOnceTheWindowIsUp();
};

void TestDemarrage::platformChosenFromTheEnvironment_data()
{
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("says");
    const QString notStarted = QStringLiteral("(not started)");
    const QString fromASession = NoDisplay(
            QStringLiteral("start the program from a graphical session (DISPLAY is not set)"));
    const QString needsX = NoDisplay(QStringLiteral(
            "the program needs an X display, such as XWayland's, and DISPLAY is not set"));
    const auto unfit = [](const char *platform, const char *why) {
        return NoDisplay(QStringLiteral("the platform \"%1\" named by QT_QPA_PLATFORM %2")
                                 .arg(QLatin1String(platform), QLatin1String(why)));
    };
    QTest::newRow("no display at all") << Variables {} << notStarted << fromASession;
    QTest::newRow("an X display") << Variables {{"DISPLAY", ":9999"}} << "xcb"
                                  << "";
    QTest::newRow("X asked for without a display")
            << Variables {{"QT_QPA_PLATFORM", "xcb"}} << "xcb"
            << "";
    QTest::newRow("a Wayland display only")
            << Variables {{"WAYLAND_DISPLAY", "omsel-none"}} << notStarted << needsX;
    QTest::newRow("a Wayland session only")
            << Variables {{"XDG_SESSION_TYPE", "wayland"}} << notStarted << needsX;
    QTest::newRow("an X session without a display")
            << Variables {{"XDG_SESSION_TYPE", "x11"}} << notStarted << fromASession;
    QTest::newRow("an empty platform") << Variables {{"QT_QPA_PLATFORM", ""}} << "" << fromASession;
    QTest::newRow("an empty platform and an X display")
            << Variables {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":9999"}} << "xcb"
            << "";
    QTest::newRow("Wayland asked for beside X")
            << Variables {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":9999"}} << "xcb"
            << "";
    QTest::newRow("Wayland's EGL asked for beside X")
            << Variables {{"QT_QPA_PLATFORM", "wayland-egl"}, {"DISPLAY", ":9999"}} << "xcb"
            << "";
    QTest::newRow("Wayland asked for without X")
            << Variables {{"QT_QPA_PLATFORM", "wayland"}} << "wayland" << needsX;
    QTest::newRow("a platform Qt may open")
            << Variables {{"QT_QPA_PLATFORM", "linuxfb"}, {"DISPLAY", ":9999"}} << "linuxfb"
            << "";
    QTest::newRow("offscreen") << Variables {{"QT_QPA_PLATFORM", "offscreen"}} << "offscreen"
                               << unfit("offscreen", "shows the window to no one");
    QTest::newRow("offscreen with its options")
            << Variables {{"QT_QPA_PLATFORM", "offscreen:size=800x600"}} << "offscreen:size=800x600"
            << unfit("offscreen:size=800x600", "shows the window to no one");
    QTest::newRow("minimal, beside X")
            << Variables {{"QT_QPA_PLATFORM", "minimal"}, {"DISPLAY", ":9999"}} << "minimal"
            << unfit("minimal", "shows the window to no one");
    QTest::newRow("Vulkan's display")
            << Variables {{"QT_QPA_PLATFORM", "vkkhrdisplay"}} << "vkkhrdisplay"
            << unfit("vkkhrdisplay", "cannot show the window, only Vulkan drawings");
}

// The program runs through X wherever there is an X display, says in one line why it cannot
// start where there is none, and leaves any other platform to Qt.
void TestDemarrage::platformChosenFromTheEnvironment()
{
    QFETCH(Variables, variables);
    QFETCH(QString, platform);
    QFETCH(QString, says);
    const Environment environment(variables);
    bool chosen = false;

    const QString said = StandardErrorOf([&chosen] { chosen = desktop::ChoosePlatform(); });

    QCOMPARE(said, says);
    QCOMPARE(chosen, says.isEmpty());
    QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(not started)")), platform);
}

void TestDemarrage::busLookedForOnlyWhereOneCanBe_data()
{
    QTest::addColumn<bool>("busAddress");
    QTest::addColumn<bool>("busInRuntimeDir");
    QTest::addColumn<bool>("launcher");
    QTest::addColumn<QString>("address");
    QTest::newRow("an address given") << true << false << false << "unix:path=/nowhere";
    QTest::newRow("a bus in the runtime folder") << false << true << false << "(none)";
    QTest::newRow("a launcher on the PATH") << false << false << true << "(none)";
    QTest::newRow("none of these") << false << false << false << "disabled:";
}

// Where a session bus can exist, the screen reader's bus is looked for as usual; where none can,
// it is given up at once.
void TestDemarrage::busLookedForOnlyWhereOneCanBe()
{
    QFETCH(bool, busAddress);
    QFETCH(bool, busInRuntimeDir);
    QFETCH(bool, launcher);
    QFETCH(QString, address);
    QTemporaryDir runtimeDir;
    QTemporaryDir bin;
    QVERIFY(runtimeDir.isValid() && bin.isValid());
    if (busInRuntimeDir) {
        QFile bus(runtimeDir.filePath(QStringLiteral("bus")));
        QVERIFY(bus.open(QIODevice::WriteOnly));
    }
    if (launcher) {
        QFile dbusLaunch(bin.filePath(QStringLiteral("dbus-launch")));
        QVERIFY(dbusLaunch.open(QIODevice::WriteOnly));
        QVERIFY(dbusLaunch.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    Variables variables {{"XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit()},
                         {"PATH", bin.path().toLocal8Bit()}};
    if (busAddress) {
        variables["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nowhere";
    }
    const Environment environment(variables);

    desktop::SkipHopelessBusLaunch();

    QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("(none)")), address);
}

void TestDemarrage::fatalMessageToldForWhatItIs_data()
{
    QTest::addColumn<bool>("platformStarted");
    QTest::addColumn<QString>("qtSays");
    QTest::addColumn<QString>("says");
    QTest::newRow("as the platform starts")
            << false << "could not connect to display :9999"
            << NoDisplay(QStringLiteral("the X display \":9999\" named by DISPLAY cannot be "
                                        "reached"));
    QTest::newRow("as the window is built")
            << true << "QWidget: Cannot create a QWidget without QApplication"
            << "QWidget: Cannot create a QWidget without QApplication\n";
    QTest::newRow("in several lines, as the window is built")
            << true << "The style cannot be loaded:\n  no such plugin\n"
            << "The style cannot be loaded: no such plugin\n";
}

// A fatal message from Qt ends the start in one line and with status 1: as the platform starts,
// it means the display cannot be had; once the platform has started, it is told in Qt's words.
void TestDemarrage::fatalMessageToldForWhatItIs()
{
    QFETCH(bool, platformStarted);
    QFETCH(QString, qtSays);
    QFETCH(QString, says);
    const Environment environment({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":9999"}});

    const Ending ending = EndingOf([&] {
        desktop::TStartup start;
        start.HoldMessages();
        if (platformStarted) {
            start.PassOnPlatformOutput();
        }
        qFatal("%s", qPrintable(qtSays));
    });

    QCOMPARE(ending.said, says);
    QCOMPARE(ending.status, 1);
}

void TestDemarrage::messagesPassedOnOnceTheWindowIsUp_data()
{
    QTest::addColumn<bool>("windowUp");
    QTest::addColumn<QString>("says");
    const QString held = QStringLiteral("X libraries, as the platform starts\n"
                                        "X libraries, as the window is built\n");
    const QString fromQt = QStringLiteral("warning: Qt, as the platform starts\n"
                                          "info: Qt, as the window is built\n");
    const QString after = QStringLiteral("warning: Qt, after the start\n");
    QTest::newRow("the window up")
            << true << held + fromQt + QStringLiteral("X libraries, the window up\n") + after;
    QTest::newRow("the start given up")
            << false << held + QStringLiteral("X libraries, the start given up\n") + fromQt + after;
}

// A start that succeeds loses none of its messages: what the X libraries write as the platform
// starts is passed on once it has started, Qt's messages once the window is up, or the start
// given up, each in the order it came.
void TestDemarrage::messagesPassedOnOnceTheWindowIsUp()
{
    QFETCH(bool, windowUp);
    QFETCH(QString, says);

    const Ending ending = EndingOf([windowUp] {
        qInstallMessageHandler(&WriteMessage);
        {
            desktop::TStartup start;
            start.HoldMessages();
            qWarning("Qt, as the platform starts");
            WriteRaw("X libraries, as the platform starts");
            start.PassOnPlatformOutput();
            WriteRaw("X libraries, as the window is built");
            qInfo("Qt, as the window is built");
            if (windowUp) {
                start.ReleaseMessages();
                WriteRaw("X libraries, the window up");
            } else {
                WriteRaw("X libraries, the start given up");
            }
        }
        qWarning("Qt, after the start");
    });

    QCOMPARE(ending.said, says);
    QCOMPARE(ending.status, 0);
}

QTEST_GUILESS_MAIN(TestDemarrage)
#include "tst_demarrage.moc"
