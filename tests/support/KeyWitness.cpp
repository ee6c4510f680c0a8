// SPDX-License-Identifier: GPL-3.0-or-later
// Another program beside the game, for the tests of a Wayland session: a plain window that writes
// on its standard output, a line for each, what it receives: "keyboard in" and "keyboard out" as
// it gets and loses the keyboard, "key " and the text of each key pressed ("key \n" for Return),
// and "pointer X Y" where the pointer enters or moves, in the window's own coordinates. A window
// of a Wayland session cannot place itself, nor know its place: a test finds it by the pointer.
// Usage: KeyWitness CAPTION WIDTH HEIGHT

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QTextStream>

#include <cstdio>

namespace {

class Witness : public QRasterWindow
{
public:
    Witness() : FOut(stdout) { }

protected:
    void focusInEvent(QFocusEvent *) override { Say(QStringLiteral("keyboard in")); }
    void focusOutEvent(QFocusEvent *) override { Say(QStringLiteral("keyboard out")); }
    void keyPressEvent(QKeyEvent *event) override
    {
        Say(QStringLiteral("key ")
            + (event->key() == Qt::Key_Return ? QStringLiteral("\\n") : event->text()));
    }
    // QWindow has no handler of its own for the pointer's entering.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Enter) {
            Pointer(static_cast<QEnterEvent *>(event)->position().toPoint());
        }
        return QRasterWindow::event(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override { Pointer(event->position().toPoint()); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white);
    }

private:
    void Pointer(QPoint at) { Say(QStringLiteral("pointer %1 %2").arg(at.x()).arg(at.y())); }
    void Say(const QString &line) { FOut << line << Qt::endl; }

    QTextStream FOut;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: KeyWitness CAPTION WIDTH HEIGHT\n", stderr);
        return 2;
    }
    Witness window;
    window.setTitle(arguments[1]);
    window.resize(arguments[2].toInt(), arguments[3].toInt());
    window.show();
    return application.exec();
}
