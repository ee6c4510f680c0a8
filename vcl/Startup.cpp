// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace vcl {

namespace {

void ReportNoDisplay(const QString &reason)
{
    std::fprintf(stderr, "No display to show the window on: %s.\n", qPrintable(reason));
}

QString Quoted(const char *variable, const char *fallback)
{
    const QString value = qEnvironmentVariable(variable, QString::fromLatin1(fallback));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// What the platform Qt was asked for needed and did not get.
QString UnreachableDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.startsWith(QLatin1String("xcb"))) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            return QStringLiteral("QT_QPA_PLATFORM asks for an X display and DISPLAY is not set");
        }
        return QStringLiteral("the X display %1 named by DISPLAY cannot be reached")
                .arg(Quoted("DISPLAY", ""));
    }
    if (platform.isEmpty() || platform.startsWith(QLatin1String("wayland"))) {
        return QStringLiteral("the Wayland display %1 named by WAYLAND_DISPLAY cannot be reached")
                .arg(Quoted("WAYLAND_DISPLAY", "wayland-0"));
    }
    return QStringLiteral("the platform %1 named by QT_QPA_PLATFORM cannot be started")
            .arg(Quoted("QT_QPA_PLATFORM", ""));
}

// Qt reports a platform it cannot open in several lines and aborts. While the application object
// is made, its messages are held back: a failure then becomes one line and exit status 1, and
// the messages of a start that succeeds are passed on afterwards.
class StartMessages
{
public:
    static void Hold()
    {
        previousHandler = qInstallMessageHandler(&StartMessages::Receive);
        holding = true;
    }

    static void Release()
    {
        if (!std::exchange(holding, false)) {
            return;
        }
        qInstallMessageHandler(previousHandler);
        const std::lock_guard lock(mutex);
        for (const Message &message : held) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
            previousHandler(message.type, context, message.text);
        }
        held.clear();
    }

private:
    struct Message
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static void Receive(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtFatalMsg) {
            ReportNoDisplay(UnreachableDisplay());
            std::_Exit(EXIT_FAILURE);
        }
        const std::lock_guard lock(mutex);
        held.push_back({type, QByteArray(context.category), text});
    }

    static inline bool holding = false;
    static inline QtMessageHandler previousHandler = nullptr;
    static inline std::mutex mutex;
    static inline std::vector<Message> held;
};

} // namespace

// The fall animation paints while the thread sleeps, which only X11 puts on screen at once, so
// a Wayland desktop runs the program through XWayland unless the user chose a platform.
bool ChoosePlatform()
{
    const bool platformChosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!platformChosen && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (!platformChosen && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        ReportNoDisplay(
                QStringLiteral("start the program from a graphical session (DISPLAY is not set)"));
        return false;
    }
    return true;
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

void HoldStartMessages()
{
    StartMessages::Hold();
}

void ReleaseStartMessages()
{
    StartMessages::Release();
}

} // namespace vcl
