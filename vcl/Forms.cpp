// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include "Dialogs.h"
#include "Graphics.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace vcl {

namespace {

QPalette ClassicPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, clBtnFace);
    palette.setColor(QPalette::WindowText, clWindowText);
    palette.setColor(QPalette::Base, clWindow);
    palette.setColor(QPalette::AlternateBase, clBtnFace);
    palette.setColor(QPalette::Text, clWindowText);
    palette.setColor(QPalette::Button, clBtnFace);
    palette.setColor(QPalette::ButtonText, clWindowText);
    palette.setColor(QPalette::BrightText, clBtnHighlight);
    palette.setColor(QPalette::Light, clBtnHighlight);
    palette.setColor(QPalette::Midlight, clBtnFace);
    palette.setColor(QPalette::Mid, clBtnShadow);
    palette.setColor(QPalette::Dark, clBtnShadow);
    palette.setColor(QPalette::Shadow, cl3DDkShadow);
    palette.setColor(QPalette::Highlight, clHighlight);
    palette.setColor(QPalette::HighlightedText, clHighlightText);
    palette.setColor(QPalette::ToolTipBase, clInfoBk);
    palette.setColor(QPalette::ToolTipText, clWindowText);
    palette.setColor(QPalette::PlaceholderText, clBtnShadow);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, clBtnShadow);
    palette.setColor(QPalette::Disabled, QPalette::Text, clBtnShadow);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, clBtnShadow);
    return palette;
}

QIcon IconOf(std::span<const TIconImage> images)
{
    QIcon icon;
    for (const TIconImage &image : images) {
        icon.addPixmap(
                QPixmap::fromImage(QImage(reinterpret_cast<const uchar *>(image.Pixels), image.Size,
                                          image.Size, QImage::Format_ARGB32_Premultiplied)));
    }
    return icon;
}

// Fusion, with the OK button's mark read straight from Qt's own pictures. Left to itself, the
// style finds out how to read them by loading every image-format plugin installed and asking
// each, and the end-of-game box's OK button would keep them all in memory for nothing.
class TStyle : public QProxyStyle
{
public:
    TStyle() : QProxyStyle(QStringLiteral("Fusion")) { }

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (pixmap == SP_DialogOkButton) {
            const qreal scale = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
            const QIcon mark = OkMark(pixelMetric(PM_ButtonIconSize, option, widget) * scale);
            if (!mark.isNull()) {
                return mark;
            }
        }
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }

private:
    // Qt's pictures of the mark, up to the first one large enough for the screen.
    static QIcon OkMark(qreal shownSize)
    {
        QIcon mark;
        for (const int size : {16, 32, 128}) {
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                               "standardbutton-ok-%1.png")
                                        .arg(size),
                                "png");
            reader.setAutoDetectImageFormat(false);
            if (const QImage image = reader.read(); !image.isNull()) {
                mark.addPixmap(QPixmap::fromImage(image));
            }
            if (size >= shownSize) {
                break;
            }
        }
        return mark;
    }
};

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

// Qt's own texts, such as a text box's menu, in the language of the program's texts whatever the
// user's locale. The catalogue is read at the first text Qt asks for, which a start never does.
class ToolkitTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // Nothing is read until a text is asked for, so installing it sends no language change,
    // whose handling would ask for one at once.
    bool isEmpty() const override { return true; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        std::call_once(FRead, [this] {
            if (!FCatalogue.load(QStringLiteral("qtbase_fr"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                std::fputs("Qt's French texts (qtbase_fr.qm) are missing: its menus stay in "
                           "English.\n",
                           stderr);
            }
        });
        return FCatalogue.translate(context, sourceText, disambiguation, n);
    }

private:
    mutable std::once_flag FRead;
    mutable QTranslator FCatalogue;
};

} // namespace

TForm::TForm(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                      | Qt::MSWindowsFixedSizeDialogHint)
{ }

void TForm::SetBounds(int left, int top, int clientWidth, int clientHeight)
{
    move(left, top);
    setFixedSize(clientWidth, clientHeight);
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

// The fall animation paints while the thread sleeps, which only X11 puts on screen at once, so
// a Wayland desktop runs the program through XWayland unless the user chose a platform.
bool TApplication::Initialize()
{
    // The program sets its own style, palette and fonts: the desktop's (on GNOME-family
    // desktops, Qt's GTK theme, which starts GTK) would cost time and memory for nothing.
    QGuiApplication::setDesktopSettingsAware(false);
    const bool platformChosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!platformChosen && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (!platformChosen && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        ReportNoDisplay(
                QStringLiteral("start the program from a graphical session (DISPLAY is not set)"));
        return false;
    }
    SkipHopelessBusLaunch();
    StartMessages::Hold();
    return true;
}

TApplication::TApplication(int &argc, char **argv, std::span<const TIconImage> icon)
    : QApplication(argc, argv)
{
    StartMessages::Release();
    setStyle(new TStyle);
    setPalette(ClassicPalette());
    setWindowIcon(IconOf(icon));
    installTranslator(new ToolkitTranslator(this));
}

int TApplication::Run()
{
    if (FMainForm) {
        FMainForm->show();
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

void TApplication::ShowException(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception &error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
}

} // namespace vcl
