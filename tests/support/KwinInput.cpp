// SPDX-License-Identifier: GPL-3.0-or-later
#include "KwinInput.h"

#include "fake-input-client-protocol.h"

#include <QByteArray>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char *FakeInputName = "org_kde_kwin_fake_input";
// The first version with keys; absolute motion came in the one before.
constexpr quint32 FakeInputVersion = 4;

// The fake input global as the compositor announces it; name 0 while it has not.
struct Announced
{
    quint32 Name = 0;
    quint32 Version = 0;
};

void OnGlobal(void *data, wl_registry *, quint32 name, const char *interface, quint32 version)
{
    if (std::strcmp(interface, FakeInputName) == 0) {
        *static_cast<Announced *>(data) = {name, version};
    }
}

void OnGlobalRemoved(void *, wl_registry *, quint32) { }

constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemoved};

// Why the connection to the compositor failed, once a wait for its answer has.
QString ConnectionFault(wl_display *display)
{
    const int error = wl_display_get_error(display);
    if (error == EPROTO) {
        const wl_interface *interface = nullptr;
        quint32 object = 0;
        const quint32 code = wl_display_get_protocol_error(display, &interface, &object);
        return QStringLiteral("the compositor ended the connection for protocol error %1 on %2")
                .arg(code)
                .arg(QLatin1String(interface ? interface->name : "the display"));
    }
    return QStringLiteral("the connection to the compositor failed: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
}

// Waits until kwin has handled every request sent so far, which it handles in turn: why it did
// not, empty once it has.
QString Handled(wl_display *display)
{
    return wl_display_roundtrip(display) < 0 ? ConnectionFault(display) : QString();
}

class KwinInput : public CompositorInput
{
public:
    KwinInput(wl_display *display, org_kde_kwin_fake_input *input)
        : FDisplay(display), FInput(input)
    { }
    ~KwinInput() override;

    QString MoveTo(QPoint at) override;
    QString Click() override;
    QString Key(int evdevCode) override;

    // Tells kwin why this program gives input, which it requires before it takes any.
    QString Authenticate();

private:
    wl_display *FDisplay;
    org_kde_kwin_fake_input *FInput;
};

KwinInput::~KwinInput()
{
    org_kde_kwin_fake_input_destroy(FInput);
    wl_display_disconnect(FDisplay);
}

QString KwinInput::Authenticate()
{
    org_kde_kwin_fake_input_authenticate(FInput, "Omsel Dravik tests",
                                         "plays the game as a user in its tests");
    return Handled(FDisplay);
}

QString KwinInput::MoveTo(QPoint at)
{
    org_kde_kwin_fake_input_pointer_motion_absolute(FInput, wl_fixed_from_int(at.x()),
                                                    wl_fixed_from_int(at.y()));
    return Handled(FDisplay);
}

QString KwinInput::Click()
{
    org_kde_kwin_fake_input_button(FInput, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    org_kde_kwin_fake_input_button(FInput, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    return Handled(FDisplay);
}

QString KwinInput::Key(int evdevCode)
{
    org_kde_kwin_fake_input_keyboard_key(FInput, evdevCode, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(FInput, evdevCode, WL_KEYBOARD_KEY_STATE_RELEASED);
    return Handled(FDisplay);
}

// Why the compositor offers no fake input this program may use; empty when it does.
QString Unoffered(const Announced &announced)
{
    if (announced.Name == 0) {
        return QStringLiteral("the compositor offers no %1: it is not kwin, or kwin keeps it from "
                              "this program (run kwin with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)")
                .arg(QLatin1String(FakeInputName));
    }
    if (announced.Version < FakeInputVersion) {
        return QStringLiteral("kwin offers %1 version %2, without keys; version %3 has them")
                .arg(QLatin1String(FakeInputName))
                .arg(announced.Version)
                .arg(FakeInputVersion);
    }
    return {};
}

} // namespace

std::unique_ptr<CompositorInput> ConnectKwinInput(QString *whyNot)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        *whyNot = QStringLiteral("cannot connect to the Wayland display \"%1\" (WAYLAND_DISPLAY)")
                          .arg(qEnvironmentVariable("WAYLAND_DISPLAY",
                                                    QStringLiteral("wayland-0")));
        return nullptr;
    }
    wl_registry *registry = wl_display_get_registry(display);
    Announced announced;
    wl_registry_add_listener(registry, &RegistryListener, &announced);
    *whyNot = Handled(display);
    if (whyNot->isEmpty()) {
        *whyNot = Unoffered(announced);
    }
    auto *fakeInput = whyNot->isEmpty()
            ? static_cast<org_kde_kwin_fake_input *>(wl_registry_bind(
                    registry, announced.Name, &org_kde_kwin_fake_input_interface, FakeInputVersion))
            : nullptr;
    // The bound input outlives the list it was found in.
    wl_registry_destroy(registry);
    if (!fakeInput) {
        wl_display_disconnect(display);
        return nullptr;
    }
    auto input = std::make_unique<KwinInput>(display, fakeInput);
    if (*whyNot = input->Authenticate(); !whyNot->isEmpty()) {
        return nullptr;
    }
    return input;
}
