// SPDX-License-Identifier: GPL-3.0-or-later
#include "MutterInput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariant>

#include <linux/input-event-codes.h>

namespace {

const QString Service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString Session = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
// The connection's name in Qt: mutter ends a session once the connection that made it closes.
const QString ConnectionName = QStringLiteral("omsel-mutter-input");

// Farther than any screen: a relative move this far reaches the top-left corner, where mutter
// stops the pointer, and where it starts from.
constexpr double ToTheCorner = -100'000;
const QString Motion = QStringLiteral("NotifyPointerMotionRelative");

// The answer to a call, or why there was none.
QString Answer(const QDBusMessage &reply, const QString &method, QVariant *value = nullptr)
{
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return QStringLiteral("mutter refused %1: %2 %3")
                .arg(method, reply.errorName(), reply.errorMessage());
    }
    if (value) {
        *value = reply.arguments().value(0);
    }
    return {};
}

class MutterInput : public CompositorInput
{
public:
    explicit MutterInput(const QDBusConnection &bus) : FBus(bus) { }
    ~MutterInput() override;
    MutterInput(const MutterInput &) = delete;
    MutterInput &operator=(const MutterInput &) = delete;

    QString Open();
    QString MoveTo(QPoint at) override;
    QString Click() override;
    QString Key(int evdevCode) override;

private:
    QString Call(const QString &method, const QVariantList &arguments = {});

    QDBusConnection FBus;
    QString FSession;
    // Where the pointer was last sent.
    QPoint FPointer;
};

MutterInput::~MutterInput()
{
    if (!FSession.isEmpty()) {
        Call(QStringLiteral("Stop"));
    }
    QDBusConnection::disconnectFromBus(ConnectionName);
}

// The pointer starts from the screen's top-left corner. A headless seat has no keyboard until a
// first key is sent: the windows have none to be given meanwhile. A lone Shift makes it, and
// types nothing.
QString MutterInput::Open()
{
    QDBusMessage create = QDBusMessage::createMethodCall(
            Service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), Service,
            QStringLiteral("CreateSession"));
    QVariant path;
    if (QString why = Answer(FBus.call(create), QStringLiteral("CreateSession"), &path);
        !why.isEmpty()) {
        return why;
    }
    FSession = path.value<QDBusObjectPath>().path();
    if (FSession.isEmpty()) {
        return QStringLiteral("mutter named no remote desktop session");
    }
    if (QString why = Call(QStringLiteral("Start")); !why.isEmpty()) {
        return why;
    }
    if (QString why = Call(Motion, {ToTheCorner, ToTheCorner}); !why.isEmpty()) {
        return why;
    }
    FPointer = QPoint(0, 0);
    return Key(KEY_LEFTSHIFT);
}

QString MutterInput::Call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, FSession, Session, method);
    call.setArguments(arguments);
    return Answer(FBus.call(call), method);
}

// Relative motion needs no screen cast, and mutter applies no acceleration to it: the pointer
// goes straight from where it was sent last. A way through the screen's corner, where mutter
// stops the pointer, would take it off the window under it and back, and mutter, busy, now and
// then still has it away from the window when a click follows: the click reaches no window.
QString MutterInput::MoveTo(QPoint at)
{
    if (at == FPointer) {
        return {};
    }
    const QPoint by = at - FPointer;
    if (QString why = Call(Motion, {double(by.x()), double(by.y())}); !why.isEmpty()) {
        return why;
    }
    FPointer = at;
    return {};
}

QString MutterInput::Click()
{
    const QString button = QStringLiteral("NotifyPointerButton");
    for (const bool pressed : {true, false}) {
        if (QString why = Call(button, {BTN_LEFT, pressed}); !why.isEmpty()) {
            return why;
        }
    }
    return {};
}

QString MutterInput::Key(int evdevCode)
{
    const QString key = QStringLiteral("NotifyKeyboardKeycode");
    for (const bool pressed : {true, false}) {
        if (QString why = Call(key, {uint(evdevCode), pressed}); !why.isEmpty()) {
            return why;
        }
    }
    return {};
}

} // namespace

std::unique_ptr<CompositorInput> ConnectMutterInput(QString *whyNot)
{
    const QDBusConnection bus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName);
    if (!bus.isConnected()) {
        *whyNot = QStringLiteral("no session bus: %1").arg(bus.lastError().message());
        QDBusConnection::disconnectFromBus(ConnectionName);
        return nullptr;
    }
    auto input = std::make_unique<MutterInput>(bus);
    if (QString why = input->Open(); !why.isEmpty()) {
        *whyNot = why;
        return nullptr;
    }
    return input;
}
