// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window built into a bench program: counts the area of every paint event in the
// window while the hover token blinks, and for each step of the fall animation. Runs on Qt's
// offscreen platform unless told otherwise. Prints tab-separated lines: figure, subject, detail,
// value.
#include "ui/Main.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

// Adds up the pixels of the paint events that any widget receives.
class PaintMeter : public QObject
{
public:
    long long Take() { return std::exchange(FArea, 0); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region()) {
                FArea += static_cast<long long>(rect.width()) * rect.height();
            }
        }
        return false;
    }

private:
    long long FArea = 0;
};

// Closes a step of the fall at each pause, and skips the wait: painting is synchronous.
class StepRecorder : public vcl::TRuntime
{
public:
    explicit StepRecorder(PaintMeter &meter) : FMeter(meter) { }
    void Sleep(int) override { Areas.push_back(FMeter.Take()); }

    std::vector<long long> Areas;

private:
    PaintMeter &FMeter;
    vcl::TRuntimeOverride FOverride {*this};
};

void Report(const char *detail, long long area)
{
    std::printf("paint_px\tprogram\t%s\t%lld\n", detail, area);
}

void Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void SendMouse(vcl::TStringGrid &grid, QEvent::Type type, int column)
{
    const QPointF at(grid.CellRect(column, 3).center());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, grid.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &event);
}

// Each blink tick only marks the cell; its paint follows before the next tick.
void MeasureBlink(TFMain &form, PaintMeter &meter, int ticks)
{
    std::vector<std::pair<int, long long>> areas;
    QObject::connect(form.Timer, &vcl::TTimer::OnTimer, &form,
                     [&] { areas.emplace_back(form.Timer->Tag(), meter.Take()); });
    form.ButtonNouvellePartie->click();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (static_cast<int>(areas.size()) > ticks) {
            loop.quit();
        }
    });
    poll.start(10);
    loop.exec();
    for (std::size_t tick = 1; tick < areas.size(); ++tick) {
        Report(areas[tick - 1].first == 1 ? "blink-show" : "blink-hide", areas[tick].second);
    }
}

// Drops a token in the column; the pauses split the paints into the animation's steps.
void MeasureFall(TFMain &form, PaintMeter &meter, int column)
{
    SendMouse(*form.StringGrid, QEvent::MouseMove, column);
    Wait(150);
    meter.Take();
    StepRecorder steps(meter);
    SendMouse(*form.StringGrid, QEvent::MouseButtonPress, column);
    steps.Areas.push_back(meter.Take());
    SendMouse(*form.StringGrid, QEvent::MouseButtonRelease, column);
    const int landing = form.Plateau()->DernierCoup().y();
    // The drop row shows the token, and the first pause leaves it there for a second one.
    for (std::size_t step = 2; step < steps.Areas.size(); ++step) {
        const std::string detail = "step-r" + std::to_string(landing);
        Report(detail.c_str(), steps.Areas[step]);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    vcl::TApplication application(argc, argv);
    TFMain form;
    form.show();
    PaintMeter meter;
    application.installEventFilter(&meter);
    Wait(300);
    MeasureBlink(form, meter, 8);
    // Six tokens in one column: from an empty column down to the one with one free cell.
    for (int token = 0; token < TPlateau::Lignes; ++token) {
        MeasureFall(form, meter, 1);
    }
    return 0;
}
