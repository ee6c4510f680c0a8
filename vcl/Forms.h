// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <concepts>
#include <exception>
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
    void showEvent(QShowEvent *event) override;

private:
    void KeepOnScreen();
};

// One image of the program's icon: its side in pixels and its premultiplied ARGB pixels, row by
// row.
struct TIconImage
{
    int Size;
    const unsigned int *Pixels;
};

// The application object. The title is derived from the program file's name; the icon is given
// as images compiled into the program, which need no decoding.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Readies the platform before the application object exists. Reports a missing display in
    // one line and returns false; a display that is set but cannot be reached is reported the
    // same way while the application object is made, and the program exits with status 1.
    static bool Initialize();

    TApplication(int &argc, char **argv, std::span<const TIconImage> icon = {});

    // Creates the main window, owned by the application.
    template<std::derived_from<TForm> Form>
    Form &CreateForm()
    {
        auto form = std::make_unique<Form>();
        Form &created = *form;
        FMainForm = std::move(form);
        return created;
    }

    // Shows the main window and handles events until it is closed.
    int Run();

    static QString Title();
    static QString TitleFromProgramName(const QString &programPath);

    // Reports an exception that escaped an event handler in an error box.
    static void ShowException(std::exception_ptr exception);

private:
    std::unique_ptr<TForm> FMainForm;
};

// Runs an event handler; an exception that escapes it is reported and the program goes on. Qt
// does not support exceptions thrown through its event dispatch, so every handler is called
// through here.
template<std::invocable Handler>
void Guard(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
}

// A handler of a form as a slot: called through Guard, with the event's leading arguments.
template<typename Form, typename... Args>
auto Guarded(Form *form, void (Form::*handler)(Args...))
{
    return [form, handler](Args... args) { Guard([&] { (form->*handler)(args...); }); };
}

} // namespace vcl
