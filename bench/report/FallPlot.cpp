// SPDX-License-Identifier: GPL-3.0-or-later
#include "FallPlot.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Turns recorded fall timings into a scatter picture of lateness per board row. Lateness pulls the
// samples out of Results, and DrawFallPlot stretches the lower limit of the value range to fit
// them. One Axes object then maps step and milliseconds to pixels for the grid, the budget line,
// the dots and the median line, so they share one scale. Sample::step also indexes lists of Steps
// entries, so it has to stay within 0 to 5.
constexpr int Steps = 6;
// The same 10 ms that Table::WholeFall allows in main.cpp. The label in DrawFallPlot spells it out
// again, so the three change together.
constexpr double BudgetMs = 10;
// Samples later than this, the machine's hiccups, are marked on the top edge.
constexpr double TopMs = 30;
const QSize Size(640, 360);
const QMargins Margins(56, 40, 24, 48);
const QColor SampleColour(30, 90, 200, 110);
const QColor BudgetColour(200, 40, 40);

struct Sample
{
    int step;
    // Measured from the due time; negative when the step came early.
    double lateMs;
};

QList<Sample> Lateness(const Results &results)
{
    QList<Sample> samples;
    for (const QString &detail :
         results.Details(QStringLiteral("fall_step_ms"), QStringLiteral("program"))) {
        const int step = detail.section(QLatin1Char(':'), 1).toInt();
        for (double at :
             results.Values(QStringLiteral("fall_step_ms"), QStringLiteral("program"), detail)) {
            // The text after the detail's first colon is the step. Step 1 is due at 300 ms, so a
            // reading of 303.5 becomes 3.5.
            samples.append({step, at - (step + 2) * 100.0});
        }
    }
    return samples;
}

class Axes
{
public:
    Axes(QRect area, double low, double high) : FArea(area), FLow(low), FHigh(high) { }

    QPointF At(double step, double lateMs) const
    {
        // The added half centres a step in its slot. The area is 560 wide, so step 0 lands at 56 +
        // 0.5 × 560 / 6, about 102.7.
        const double x = FArea.left() + (step + 0.5) * FArea.width() / Steps;
        const double y = FArea.bottom() - (lateMs - FLow) / (FHigh - FLow) * FArea.height();
        return {x, y};
    }

    void Draw(QPainter &painter) const
    {
        // Starts at the first multiple of the tick within the range: from -2 to 30 the tick is 5
        // and the first line is at 0.
        for (double ms = std::ceil(FLow / Tick()) * Tick(); ms <= FHigh; ms += Tick()) {
            const double y = At(0, ms).y();
            painter.setPen(QColor(225, 225, 225));
            painter.drawLine(QPointF(FArea.left(), y), QPointF(FArea.right(), y));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, y - 8, FArea.left() - 6, 16), Qt::AlignRight,
                             QString::number(ms));
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(FArea);
        for (int step = 0; step < Steps; ++step) {
            const double x = At(step, FLow).x();
            painter.drawText(QRectF(x - 50, FArea.bottom() + 4, 100, 16), Qt::AlignHCenter,
                             QStringLiteral("row %1 at %2").arg(step).arg((step + 2) * 100));
        }
        painter.drawText(QRectF(0, FArea.bottom() + 24, Size.width(), 16), Qt::AlignHCenter,
                         QStringLiteral("board row reached, and when it is due after the click "
                                        "(ms)"));
    }

private:
    double Tick() const
    {
        // Takes the smallest tick that cuts the range into ten parts or fewer: 32 / 2 = 16 is too
        // many, 32 / 5 = 6.4 fits. A range over 200 falls through to 50.
        for (double tick : {1.0, 2.0, 5.0, 10.0, 20.0}) {
            if ((FHigh - FLow) / tick <= 10) {
                return tick;
            }
        }
        return 50;
    }

    QRect FArea;
    double FLow;
    double FHigh;
};

void DrawSamples(QPainter &painter, const Axes &axes, const QList<Sample> &samples)
{
    QList<int> drawn(Steps);
    QList<int> above(Steps);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SampleColour);
    for (const Sample &sample : samples) {
        // Shifts successive dots sideways so that they overlap less: the offsets run -0.2, -0.06,
        // 0.08 of a step and then repeat. A sample above the top uses up a turn too.
        const double spread = ((drawn[sample.step]++ * 7) % 21 - 10) / 50.0;
        if (sample.lateMs > TopMs) {
            ++above[sample.step];
            continue;
        }
        painter.drawEllipse(axes.At(sample.step + spread, sample.lateMs), 2.5, 2.5);
    }
    painter.setPen(Qt::black);
    for (int step = 0; step < Steps; ++step) {
        if (above[step] > 0) {
            const QPointF top = axes.At(step, TopMs);
            painter.drawText(QRectF(top.x() - 50, top.y() + 2, 100, 16), Qt::AlignHCenter,
                             QStringLiteral("▲ %1 later").arg(above[step]));
        }
    }
}

void DrawMedians(QPainter &painter, const Axes &axes, const QList<Sample> &samples)
{
    QList<QList<double>> byStep(Steps);
    for (const Sample &sample : samples) {
        byStep[sample.step].append(sample.lateMs);
    }
    QPainterPath medians;
    for (int step = 0; step < Steps; ++step) {
        if (const auto summary = Summarise(byStep[step])) {
            // Values above TopMs still count towards the median; only the plotted point is held at
            // the top edge.
            const QPointF at = axes.At(step, std::min(summary->median, TopMs));
            // The first point needs moveTo, as lineTo on an empty path would start from the
            // origin. A step without samples is passed over and the line joins its neighbours.
            medians.elementCount() == 0 ? medians.moveTo(at) : medians.lineTo(at);
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawPath(medians);
}

} // namespace

void DrawFallPlot(const Results &results, const QString &path)
{
    const QList<Sample> samples = Lateness(results);
    // Without samples no picture is written, and the caller gets no error.
    if (samples.isEmpty()) {
        return;
    }
    double low = -2;
    for (const Sample &sample : samples) {
        // Leaves at least 1 ms of room below the earliest sample: -3.4 gives -5. The range never
        // starts above -2.
        low = std::min(low, std::floor(sample.lateMs) - 1);
    }
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const Axes axes(QRect(QPoint(0, 0), Size).marginsRemoved(Margins), low, TopMs);
    axes.Draw(painter);

    painter.setPen(QPen(BudgetColour, 1, Qt::DashLine));
    // At adds half a step, so -0.5 and Steps - 0.5 are the left and right ends of the plot area.
    painter.drawLine(axes.At(-0.5, BudgetMs), axes.At(Steps - 0.5, BudgetMs));
    painter.drawText(axes.At(-0.45, BudgetMs) + QPointF(0, -4),
                     QStringLiteral("budget for the whole fall: +10 ms"));
    DrawSamples(painter, axes, samples);
    DrawMedians(painter, axes, samples);

    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 10, Size.width(), 20), Qt::AlignHCenter,
                     QStringLiteral("Fall animation: how late each step reaches the screen (ms); "
                                    "dots: falls, line: median"));
    painter.end();
    if (!image.save(path)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}
