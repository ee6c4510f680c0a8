// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <unistd.h>

namespace desktop {

namespace {

QString NoDisplay(const QString &reason)
{
    return QStringLiteral("No display to show the window on: %1.").arg(reason);
}

void Report(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

QString Quoted(const char *variable, const char *fallback)
{
    const QString value = qEnvironmentVariable(variable, QString::fromLatin1(fallback));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// The platform named by QT_QPA_PLATFORM, without the options that may follow it.
QString AskedPlatform()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
}

// The first line an X server gave as its reason for refusing the connection, which the X
// libraries write straight to standard error; empty when no server answered.
QString ServerRefusal(const QByteArray &rawOutput)
{
    for (const QByteArray &line : rawOutput.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            return QString::fromLocal8Bit(line.trimmed());
        }
    }
    return {};
}

// What the platform Qt was asked for needed and did not get.
QString UnreachableDisplay(const QByteArray &rawOutput)
{
    if (AskedPlatform() == QLatin1String("xcb")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            return QStringLiteral("QT_QPA_PLATFORM asks for an X display and DISPLAY is not set");
        }
        if (const QString refusal = ServerRefusal(rawOutput); !refusal.isEmpty()) {
            return QStringLiteral("the X display %1 named by DISPLAY refused the connection "
                                  "(\"%2\"): the program is not authorized to use it (see "
                                  "XAUTHORITY)")
                    .arg(Quoted("DISPLAY", ""), refusal);
        }
        return QStringLiteral("the X display %1 named by DISPLAY cannot be reached")
                .arg(Quoted("DISPLAY", ""));
    }
    return QStringLiteral("the platform %1 named by QT_QPA_PLATFORM cannot be started")
            .arg(Quoted("QT_QPA_PLATFORM", ""));
}

// Why a platform Qt offers cannot show the program's window, or nothing when it can.
QString Unfit(const QString &platform)
{
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return QStringLiteral("shows the window to no one");
    }
    if (platform == QLatin1String("vkkhrdisplay")) {
        return QStringLiteral("cannot show the window, only Vulkan drawings");
    }
    return {};
}

// The start that holds Qt's messages, which Qt's message handler, a plain function, reaches
// through this.
TStartup *holdingStart = nullptr;

// Qt's own words for a fault, in one line.
QString OneLine(const QString &text)
{
    const QString line = text.simplified();
    return line.isEmpty() ? QStringLiteral("Qt ended the start without saying why.") : line;
}

// Whether the fonts found draw the Latin letters: where none does, every letter shows as the
// same box.
bool FontsDrawLetters()
{
    const QFontMetrics metrics(QApplication::font());
    for (char32_t letter = U'A'; letter <= U'Z'; ++letter) {
        if (!metrics.inFontUcs4(letter)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The fall animation paints while the thread sleeps, which X11 puts on screen at once, while a
// Wayland compositor shows a window's paintings only as it draws its next frame. So the program
// runs through X, XWayland on a Wayland desktop, even when Qt is asked for Wayland. Returns
// false, once the reason is told, when there is no display to run on.
bool ChoosePlatform()
{
    const QString asked = AskedPlatform();
    if (const QString unfit = Unfit(asked); !unfit.isEmpty()) {
        Report(NoDisplay(QStringLiteral("the platform %1 named by QT_QPA_PLATFORM %2")
                                 .arg(Quoted("QT_QPA_PLATFORM", ""), unfit)));
        return false;
    }
    if (!asked.isEmpty() && !asked.startsWith(QLatin1String("wayland"))) {
        return true;
    }
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (asked.isEmpty() && !waylandSession) {
        Report(NoDisplay(
                QStringLiteral("start the program from a graphical session (DISPLAY is not set)")));
    } else {
        Report(NoDisplay(QStringLiteral(
                "the program needs an X display, such as XWayland's, and DISPLAY is not set")));
    }
    return false;
}

// With no session bus to be found, the D-Bus library would fork and search the whole PATH for
// dbus-launch to start one, as soon as the accessibility bridge asks for the bus. Where that
// cannot succeed, the bus is declared unusable at once; wherever a bus can exist, nothing
// changes.
void SkipHopelessBusLaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus"))) {
        return;
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty()) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

TStartup::~TStartup()
{
    ReleaseMessages();
    if (holdingStart == this) {
        holdingStart = nullptr;
    }
}

void TStartup::HoldMessages()
{
    if (FPhase != TPhase::NotHolding || holdingStart) {
        return;
    }
    holdingStart = this;
    FPhase = TPhase::PlatformStarting;
    FPreviousHandler = qInstallMessageHandler(&HoldMessage);
    std::fflush(stderr);
    FRawFile = std::tmpfile();
    if (FRawFile) {
        FRealStderr = dup(STDERR_FILENO);
        dup2(fileno(FRawFile), STDERR_FILENO);
    }
}

void TStartup::PassOnPlatformOutput()
{
    if (FPhase != TPhase::PlatformStarting) {
        return;
    }
    FPhase = TPhase::WindowBeingBuilt;
    const QByteArray raw = StopHoldingRaw();
    std::fwrite(raw.constData(), 1, raw.size(), stderr);
}

void TStartup::EndUnlessTheWindowCanShow()
{
    if (!QGuiApplication::primaryScreen()) {
        End(NoDisplay(QStringLiteral("the platform \"%1\" finds no screen")
                              .arg(QGuiApplication::platformName())));
    }
    if (!FontsDrawLetters()) {
        End(QStringLiteral("No font to show the window's text: fontconfig finds none that draws "
                           "the Latin letters."));
    }
}

void TStartup::ReleaseMessages()
{
    PassOnPlatformOutput();
    if (FPhase != TPhase::WindowBeingBuilt) {
        return;
    }
    qInstallMessageHandler(FPreviousHandler);
    const std::lock_guard lock(FHeldMutex);
    FPhase = TPhase::Released;
    for (const THeldMessage &message : FHeld) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        FPreviousHandler(message.type, context, message.text);
    }
    FHeld.clear();
}

void TStartup::HoldMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    holdingStart->Hold(type, context, text);
}

// Until Qt's platform has started, a fatal message from Qt means it found no display to start
// on; after that, it is a fault of its own. A message from another thread may still come here
// as the messages are released: it goes its usual way.
void TStartup::Hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && FPhase != TPhase::Released) {
        End(FPhase == TPhase::PlatformStarting ? NoDisplay(UnreachableDisplay(StopHoldingRaw()))
                                               : OneLine(text));
    }
    const std::lock_guard lock(FHeldMutex);
    if (FPhase == TPhase::Released) {
        FPreviousHandler(type, context, text);
        return;
    }
    FHeld.push_back({type, QByteArray(context.category), text});
}

// Gives standard error back, with what was written to it meanwhile.
QByteArray TStartup::StopHoldingRaw()
{
    if (!FRawFile) {
        return {};
    }
    std::fflush(stderr);
    dup2(FRealStderr, STDERR_FILENO);
    close(FRealStderr);
    QByteArray raw;
    std::rewind(FRawFile);
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, FRawFile)) {
        raw.append(buffer, qsizetype(count));
    }
    std::fclose(std::exchange(FRawFile, nullptr));
    return raw;
}

// Ends a start that cannot show the window, in one line and with exit status 1.
void TStartup::End(const QString &line)
{
    StopHoldingRaw();
    Report(line);
    std::_Exit(EXIT_FAILURE);
}

} // namespace desktop
