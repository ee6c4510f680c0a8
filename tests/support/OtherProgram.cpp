// SPDX-License-Identifier: GPL-3.0-or-later
#include "OtherProgram.h"

#include "ScreenGame.h"
#include "TypingWindow.h"
#include "XWindow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTest>

namespace {

// How long a click on a window may take to make it the active one, before the user clicks again.
constexpr int ClickGrace = 2'000;

// A native Wayland window: the test's KeyWitness program, whose lines tell what it received.
class WaylandProgram : public OtherProgram
{
public:
    explicit WaylandProgram(const QString &caption) : FCaption(caption) { }
    ~WaylandProgram() override;

    QString Show(CompositorInput &input) override;
    QRect Place() const override { return FPlace; }
    QString Typed() override;
    bool HasKeyboard() override;
    quint32 XId() const override { return 0; }

private:
    // The lines written so far.
    const QStringList &Lines();
    QString Locate(CompositorInput &input);

    QString FCaption;
    QProcess FProcess;
    QStringList FLines;
    QRect FPlace;
};

WaylandProgram::~WaylandProgram()
{
    FProcess.kill();
    FProcess.waitForFinished();
}

const QStringList &WaylandProgram::Lines()
{
    while (FProcess.canReadLine()) {
        FLines.append(QString::fromUtf8(FProcess.readLine()).chopped(1));
    }
    return FLines;
}

QString WaylandProgram::Show(CompositorInput &input)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    FProcess.setProcessEnvironment(environment);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(qEnvironmentVariable("OMSEL_KEY_WITNESS"),
                   {FCaption, QString::number(OtherProgramSize().width()),
                    QString::number(OtherProgramSize().height())});
    if (!FProcess.waitForStarted()) {
        return QStringLiteral("the Wayland program did not start: %1").arg(FProcess.errorString());
    }
    // The compositor gives a new window the keyboard once it shows it.
    if (!QTest::qWaitFor([this] { return HasKeyboard(); }, WindowTimeout)) {
        return QStringLiteral("the Wayland program's window did not get the keyboard: %1")
                .arg(Lines().join(QLatin1Char('|')));
    }
    return Locate(input);
}

// The pointer is moved over the screen until the window says it is over it, where: points
// nearer each other than the window's size, the screen's middle first, where compositors
// place a first window.
QString WaylandProgram::Locate(CompositorInput &input)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QList<QPoint> points {screen.center()};
    for (int y = screen.top() + 10; y < screen.bottom(); y += OtherProgramSize().height() - 20) {
        for (int x = screen.left() + 10; x < screen.right(); x += OtherProgramSize().width() - 20) {
            points.append(QPoint(x, y));
        }
    }
    static const QRegularExpression pointer(QStringLiteral("^pointer (-?\\d+) (-?\\d+)$"));
    for (const QPoint at : points) {
        const qsizetype before = Lines().size();
        if (QString why = input.MoveTo(at); !why.isEmpty()) {
            return why;
        }
        QRegularExpressionMatch said;
        const auto answered = [&] {
            const QStringList &lines = Lines();
            for (qsizetype line = before; line < lines.size(); ++line) {
                said = pointer.match(lines[line]);
                if (said.hasMatch()) {
                    return true;
                }
            }
            return false;
        };
        if (QTest::qWaitFor(answered, at == points.first() ? 1000 : 100)) {
            const QPoint inside(said.captured(1).toInt(), said.captured(2).toInt());
            FPlace = QRect(at - inside, OtherProgramSize());
            return {};
        }
    }
    return QStringLiteral("the pointer found the Wayland program's window nowhere on the screen");
}

QString WaylandProgram::Typed()
{
    QString typed;
    for (const QString &line : Lines()) {
        if (line.startsWith(QLatin1String("key "))) {
            const QString key = line.mid(4);
            typed += key == QLatin1String("\\n") ? QStringLiteral("\n") : key;
        }
    }
    return typed;
}

bool WaylandProgram::HasKeyboard()
{
    const QStringList &lines = Lines();
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(QLatin1String("keyboard "))) {
            return *line == QLatin1String("keyboard in");
        }
    }
    return false;
}

// An X window of the test's own, through XWayland, placed by the compositor.
class XProgram : public OtherProgram
{
public:
    explicit XProgram(const QString &caption) : FWindow(caption) { }

    QString Show(CompositorInput &) override;
    QRect Place() const override { return FX.Geometry(); }
    QString Typed() override { return FWindow.Typed(); }
    bool HasKeyboard() override { return XWindow::ActiveWindow() == FX.Id(); }
    quint32 XId() const override { return FX.Id(); }

private:
    TypingWindow FWindow;
    XWindow FX;
};

// kwin does not always make a new window the active one: the user clicks it, as any window left
// in the background. kwin shows an X window only once XWayland has drawn it, and finds the window
// under the pointer only as the pointer moves: each click comes from a pixel aside.
QString XProgram::Show(CompositorInput &input)
{
    FWindow.resize(OtherProgramSize());
    FWindow.show();
    if (!QTest::qWaitForWindowExposed(&FWindow, WindowTimeout)) {
        return QStringLiteral("the X program's window did not show");
    }
    FX.SetId(xcb_window_t(FWindow.winId()));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (QString why = FX.Locate(); !why.isEmpty()) {
            return why;
        }
        const QPoint middle = Place().center();
        for (const QString &why : {input.MoveTo(middle + QPoint(1, 0)), input.ClickAt(middle)}) {
            if (!why.isEmpty()) {
                return why;
            }
        }
        if (QTest::qWaitFor([this] { return HasKeyboard(); }, ClickGrace)) {
            return FX.Locate();
        }
        if (clock.elapsed() > WindowTimeout) {
            return QStringLiteral("the X program's window did not become the active one on a "
                                  "click");
        }
    }
}

} // namespace

std::unique_ptr<OtherProgram> MakeOtherProgram(OtherProgram::Kind kind, const QString &caption)
{
    if (kind == OtherProgram::Kind::Wayland) {
        return std::make_unique<WaylandProgram>(caption);
    }
    return std::make_unique<XProgram>(caption);
}
