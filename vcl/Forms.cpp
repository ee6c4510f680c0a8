// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include "Graphics.h"

#include "desktop/Look.h"
#include "desktop/Startup.h"
#include "desktop/WindowSystem.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace vcl {

namespace {

// Assistive technology sees a form as the window it is, named by its caption; Qt takes a plain
// top-level widget for a filler, which screen readers do not present as a window.
QAccessibleInterface *FormAccessible(const QString &, QObject *object)
{
    auto *form = qobject_cast<TForm *>(object);
    return form ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace

TForm::TForm(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                      | Qt::MSWindowsFixedSizeDialogHint)
{
    static const bool accessible = [] {
        QAccessible::installFactory(&FormAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
}

void TForm::SetBounds(int left, int top, int clientWidth, int clientHeight)
{
    move(left, top);
    setFixedSize(clientWidth, clientHeight);
}

// The window's size is fixed, yet some window managers offer to make it fill the screen, and do
// so when asked: it is given back its own size at once.
void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    constexpr Qt::WindowStates filling = Qt::WindowFullScreen | Qt::WindowMaximized;
    if (event->type() == QEvent::WindowStateChange && (windowState() & filling)) {
        setWindowState(windowState() & ~filling);
    }
}

// A window restored by the window system shows again spontaneously; only the program's own
// showing counts.
void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        KeepOnScreen();
        emit OnShow();
    }
}

// The layout's place is kept when the window fits there; otherwise the window is moved just
// enough to lie inside the screen's available area, frame included, as a larger scale factor
// can make it too wide. One larger than that area lies against its top-left corner.
void TForm::KeepOnScreen()
{
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const auto within = [](int start, int length, int first, int last) {
        return std::max(first, std::min(start, last + 1 - length));
    };
    const QPoint place(within(frame.left(), frame.width(), available.left(), available.right()),
                       within(frame.top(), frame.height(), available.top(), available.bottom()));
    if (place != frame.topLeft()) {
        move(place);
    }
}

bool TApplication::Initialize(desktop::TStartup &start)
{
    desktop::IgnoreDesktopSettings();
    if (!desktop::ChoosePlatform()) {
        return false;
    }
    desktop::SkipHopelessBusLaunch();
    start.HoldMessages();
    return true;
}

TApplication::TApplication(int &argc, char **argv, std::span<const desktop::TIconImage> icon)
    : QApplication(argc, argv)
{
    Furnish(icon);
}

TApplication::TApplication(desktop::TStartup &start, int &argc, char **argv,
                           std::span<const desktop::TIconImage> icon)
    : QApplication(argc, argv), FStart(&start)
{
    start.PassOnPlatformOutput();
    Furnish(icon);
}

void TApplication::Furnish(std::span<const desktop::TIconImage> icon)
{
    // A box's own X window, which the waiting box asks for, must not give its owner's panels X
    // windows of their own as well: painted through them, under a compositing window manager, the
    // board could keep the last game's tokens on screen.
    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setStyle(desktop::NewStyle());
    setPalette(ClassicPalette());
    setWindowIcon(desktop::IconOf(icon));
    installTranslator(desktop::NewToolkitTranslator(this));
}

int TApplication::Run()
{
    if (FStart) {
        FStart->EndUnlessTheWindowCanShow();
    }
    if (FMainForm) {
        FMainForm->show();
        FWindowWatch = desktop::EndWhenDestroyed(*FMainForm);
    }
    if (FStart) {
        FStart->ReleaseMessages();
    }
    return exec();
}

QString TApplication::Title()
{
    return TitleFromProgramName(applicationFilePath());
}

// The file name without its directory, cut at its first dot, every letter after the first in
// lower case: "/usr/games/OmselDravik" gives "Omseldravik".
QString TApplication::TitleFromProgramName(const QString &programPath)
{
    const QString name = QFileInfo(programPath).fileName().section(QLatin1Char('.'), 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

} // namespace vcl
