// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/Look.h"
#include "desktop/Startup.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QString>
#include <QWidget>

#include <concepts>
#include <memory>
#include <span>

namespace vcl {

// A top-level window with a fixed client size, as a dialog frame gives it: a caption and a
// close button, neither resizable nor minimisable. OnShow is emitted when the program shows
// the window, before it is drawn and before any input reaches it.
class TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget *parent = nullptr);

    void SetBounds(int left, int top, int clientWidth, int clientHeight);

signals:
    void OnShow();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void KeepOnScreen();
};

// The application object. The title is derived from the program file's name; the icon is given
// as images compiled into the program, which need no decoding.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Readies the platform before the application object exists: X, through XWayland on a
    // Wayland desktop. Reports a missing display in one line and returns false; a display that
    // is set but cannot be reached, or refuses the program, is reported the same way while the
    // application object is made with this start, and the program exits with status 1.
    static bool Initialize(desktop::TStartup &start);

    TApplication(int &argc, char **argv, std::span<const desktop::TIconImage> icon = {});
    // The program's own, made as its start goes on; the start must outlive it.
    TApplication(desktop::TStartup &start, int &argc, char **argv,
                 std::span<const desktop::TIconImage> icon);

    // Creates the main window, owned by the application.
    template<std::derived_from<TForm> Form>
    Form &CreateForm()
    {
        auto form = std::make_unique<Form>();
        Form &created = *form;
        FMainForm = std::move(form);
        return created;
    }

    // Shows the main window and handles events until it is closed. Where the platform finds no
    // screen, or no font draws letters, the program's start says so in one line and exits with
    // status 1 instead.
    int Run();

    static QString Title();
    static QString TitleFromProgramName(const QString &programPath);

private:
    void Furnish(std::span<const desktop::TIconImage> icon);

    // The program's start, none for an application object made on its own.
    desktop::TStartup *FStart = nullptr;
    std::unique_ptr<TForm> FMainForm;
    // Ends the program once its window is destroyed by another program.
    std::unique_ptr<QAbstractNativeEventFilter> FWindowWatch;
};

} // namespace vcl
