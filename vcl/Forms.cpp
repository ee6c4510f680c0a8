// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include "Dialogs.h"
#include "Graphics.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QShowEvent>
#include <QStyleFactory>

#include <cstdio>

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

// Read as an icon file by name: left to guess, Qt would load its whole MIME database to find
// the format of a resource without a suffix.
QIcon ProgramIcon()
{
    QIcon icon;
    QImageReader reader(QStringLiteral(":/MAINICON"), "ico");
    for (int image = 0; image < reader.imageCount(); ++image) {
        reader.jumpToImage(image);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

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
        emit OnShow();
    }
}

// The fall animation paints while the thread sleeps, which only X11 puts on screen at once, so
// a Wayland desktop runs the program through XWayland unless the user chose a platform.
bool TApplication::Initialize()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return true;
    }
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return true;
    }
    std::fputs("No display to show the window on: start the program from a graphical session "
               "(DISPLAY is not set).\n",
               stderr);
    return false;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    setPalette(ClassicPalette());
    setWindowIcon(ProgramIcon());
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
