// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the bench's measurements and prints one table, the floor program and the game side by
// side with each figure's budget; draws the fall animation's plot.
//   omsel-bench-report RESULTS.tsv [PLOT.png]
#include "FallPlot.h"
#include "Results.h"

#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// Builds a Markdown table from a results file and prints it, then draws the plot if a second path
// is given. Report calls the Table methods one after another; each looks up its figures in
// Results, formats them with Cell, judges the median where there is a goal, and appends rows to
// FRows. Markdown finally writes the rows out in that order, so the order of calls in Report is
// the order of the table. A figure that wasn't measured shows as a dash instead of stopping the
// report.
const QString Floor = QStringLiteral("floor");
const QString Game = QStringLiteral("program");
// The subjects' suffix for start-ups on a GNOME-family desktop.
const QString OnGnome = QStringLiteral("-gnome");

// Goals: start-up against the floor's, memory after games over the floor's, memory growth over
// a long run of games.
constexpr double StartUpRatio = 0.85;
// Added to the floor's median in MiB, whereas StartUpRatio multiplies it.
constexpr double StartMemoryMarginMib = 2;
constexpr double GamesMemoryMarginMib = 0.5;
constexpr double SoakGrowthMib = 0.5;

// One finished table line. The fields are display text and are declared in the order of the
// columns, which the brace initialisers throughout Table rely on.
struct Row
{
    QString figure;
    QString floor;
    QString program;
    QString budget;
    QString mark;
};

// Formats a summary as its median, with range and count when there are several samples: 100, 110
// and 130 at one decimal give "110.0 (100.0–130.0, n=3)". The scale is applied to each number just
// before printing, so the summary itself keeps its recorded unit. TimedFigure relies on the
// closing bracket being the last character.
QString Cell(const std::optional<Summary> &summary, int decimals, double scale = 1)
{
    if (!summary) {
        return QStringLiteral("—");
    }
    const auto number = [&](double value) { return QString::number(value * scale, 'f', decimals); };
    // A single sample is its own median, minimum and maximum, so the range would say nothing.
    if (summary->count == 1) {
        return number(summary->median);
    }
    return QStringLiteral("%1 (%2–%3, n=%4)")
            .arg(number(summary->median), number(summary->min), number(summary->max))
            .arg(summary->count);
}

// Whether the median is within the budget.
QString Mark(const std::optional<Summary> &summary, const std::function<bool(double)> &withinBudget)
{
    // No measurement is neither a pass nor a miss.
    if (!summary) {
        return QStringLiteral("—");
    }
    return withinBudget(summary->median) ? QStringLiteral("pass") : QStringLiteral("**short**");
}

// What share of the samples are within the budget, for figures whose every sample counts.
QString Share(const QList<double> &values, const std::function<bool(double)> &withinBudget)
{
    // The text begins with a semicolon because TimedFigure puts it inside the brackets that Cell
    // has written.
    const auto within = std::count_if(values.begin(), values.end(), withinBudget);
    return QStringLiteral("; %1 of %2 within").arg(within).arg(values.size());
}

class Table
{
public:
    explicit Table(const Results &results) : FResults(results) { }

    void StartUp(const QString &desktop, const QString &where);
    void Memory(const QString &what, const QString &when, const QString &label, double margin);
    void Soak();
    void IdleCpu(const QString &source, const QString &label);
    void FallSteps();
    void WholeFall(const QString &fall, double nominal, const QString &label);
    void Hover();
    void Painting();
    void Engine();

    QString Markdown() const;

private:
    // A figure of the game alone, every sample of which should be within the budget; the mark tells
    // a median out of budget from a few samples out of it.
    void TimedFigure(const QString &label, const QList<double> &values, int decimals,
                     const QString &budget, const std::function<bool(double)> &withinBudget);

    // Held by reference, so the Results must outlive the table, as they do in Report.
    const Results &FResults;
    QList<Row> FRows;
};

// Start-up, against the goal of beating the floor by 15 %; subjects carry the desktop's suffix.
void Table::StartUp(const QString &desktop, const QString &where)
{
    const auto floor = FResults.Summarise(QStringLiteral("startup_ms"), Floor + desktop);
    const auto game = FResults.Summarise(QStringLiteral("startup_ms"), Game + desktop);
    // With a floor median of 200 ms the limit is 170. Without a floor there is nothing to compare
    // with, and the 0 is a placeholder.
    const double limit = floor ? floor->median * StartUpRatio : 0;
    // The predicate tests the floor as well, so that a game figure can't pass against the
    // placeholder limit.
    QString mark = Mark(game, [&](double ms) { return floor && ms <= limit; });
    // The ratio reads both medians, so it is added only when both were measured. For 160 against
    // 200 the mark ends in "(0.80 × floor)".
    if (floor && game) {
        mark += QStringLiteral(" (%1 × floor)").arg(game->median / floor->median, 0, 'f', 2);
    }
    FRows.append({QStringLiteral("Start to first frame on screen%1, ms").arg(where), Cell(floor, 1),
                  Cell(game, 1),
                  QStringLiteral("≤ %1 × floor = %2").arg(StartUpRatio).arg(limit, 0, 'f', 1),
                  mark});
    // CPU time and the memory below are shown for comparison and have no goal, hence the dashes.
    const QString cpu = QStringLiteral("startup_cpu_ms");
    FRows.append({QStringLiteral("CPU time used until then (all threads)%1, ms").arg(where),
                  Cell(FResults.Summarise(cpu, Floor + desktop), 1),
                  Cell(FResults.Summarise(cpu, Game + desktop), 1), QStringLiteral("—"),
                  QStringLiteral("—")});
    // The rss_kib figures are in KiB and the column is in MiB.
    constexpr double mib = 1.0 / 1024;
    const QString rss = QStringLiteral("rss_kib");
    const QString firstFrame = QStringLiteral("first-frame");
    FRows.append({QStringLiteral("RSS 0.3 s after the first frame%1, MiB").arg(where),
                  Cell(FResults.Summarise(rss, Floor + desktop, firstFrame), 1, mib),
                  Cell(FResults.Summarise(rss, Game + desktop, firstFrame), 1, mib),
                  QStringLiteral("—"), QStringLiteral("—")});
}

// Compares one memory figure at one moment, the game's median against the floor's plus a margin in
// MiB. A floor median of 51200 KiB with a margin of 2 gives 50 + 2 = 52.0 as the limit.
void Table::Memory(const QString &what, const QString &when, const QString &label, double margin)
{
    const auto floor = FResults.Summarise(what, Floor, when);
    const auto game = FResults.Summarise(what, Game, when);
    constexpr double mib = 1.0 / 1024;
    const double limit = floor ? floor->median * mib + margin : 0;
    // Mark hands over the median in KiB as recorded, so the predicate has to convert it before
    // comparing it with the limit in MiB.
    FRows.append({label, Cell(floor, 1, mib), Cell(game, 1, mib),
                  QStringLiteral("≤ floor + %1 = %2").arg(margin).arg(limit, 0, 'f', 1),
                  Mark(game, [&](double kib) { return floor && kib * mib <= limit; })});
}

// RSS game after game in one long run: the first and last readings, the growth between them
// against its goal, and the least-squares slope over all readings.
void Table::Soak()
{
    const QString figure = QStringLiteral("soak_rss_kib");
    QList<QPair<double, double>> readings;
    for (const QString &games : FResults.Details(figure, Game)) {
        for (double kib : FResults.Values(figure, Game, games)) {
            // The detail of a soak reading is the number of games played so far, stored as text.
            readings.append({games.toDouble(), kib});
        }
    }
    // Details come sorted as text, where "100" stands before "20", so the readings are sorted
    // again as numbers. Readings with the same game count are ordered by memory, so the first is
    // the lowest at the fewest games and the last the highest at the most.
    std::sort(readings.begin(), readings.end());
    // Growth and slope both need two readings; with fewer, one row says so and the rest is left
    // out.
    if (readings.size() < 2) {
        FRows.append({QStringLiteral("Soak (quick games in a row): not run"), QStringLiteral("—"),
                      QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—")});
        return;
    }
    constexpr double mib = 1.0 / 1024;
    const auto [firstGames, firstKib] = readings.first();
    const auto [lastGames, lastKib] = readings.last();
    const auto reading = [&](double games, double kib) {
        FRows.append({QStringLiteral("Soak: RSS after %1 games, MiB").arg(games),
                      QStringLiteral("—"), QString::number(kib * mib, 'f', 2), QStringLiteral("—"),
                      QStringLiteral("—")});
    };
    reading(firstGames, firstKib);
    reading(lastGames, lastKib);
    // Depends on the two end readings alone; the slope below takes in those between them as well.
    const double growth = (lastKib - firstKib) * mib;
    FRows.append(
            {QStringLiteral("Soak: growth from %1 to %2 games, MiB").arg(firstGames).arg(lastGames),
             QStringLiteral("—"), QString::number(growth, 'f', 2),
             QStringLiteral("≤ %1").arg(SoakGrowthMib),
             growth <= SoakGrowthMib ? QStringLiteral("pass") : QStringLiteral("**short**")});
    double meanGames = 0, meanKib = 0;
    for (const auto &[games, kib] : readings) {
        meanGames += games / readings.size();
        meanKib += kib / readings.size();
    }
    // Both are plain sums, not divided by the count, because the count cancels in the slope.
    // Readings of 1000, 1010 and 1040 KiB after 0, 10 and 20 games give 400 / 200 = 2.00 KiB per
    // game.
    double covariance = 0, variance = 0;
    for (const auto &[games, kib] : readings) {
        covariance += (games - meanGames) * (kib - meanKib);
        variance += (games - meanGames) * (games - meanGames);
    }
    FRows.append({QStringLiteral("Soak: slope, KiB per game (least squares, %1 readings)")
                          .arg(readings.size()),
                  QStringLiteral("—"), QString::number(covariance / variance, 'f', 2),
                  QStringLiteral("—"), QStringLiteral("—")});
}

// Here the goal is a fixed 0.2 % for the game. The floor's figure is shown beside it but plays no
// part in the mark.
void Table::IdleCpu(const QString &source, const QString &label)
{
    const auto floor = FResults.Summarise(QStringLiteral("idle_cpu_pct"), Floor, source);
    const auto game = FResults.Summarise(QStringLiteral("idle_cpu_pct"), Game, source);
    FRows.append({label, Cell(floor, 3), Cell(game, 3), QStringLiteral("≤ 0.2"),
                  Mark(game, [](double percent) { return percent <= 0.2; })});
}

// Judges the median and then the single samples. With 199, 200 and 207 against 200 ± 3 the median
// passes but 207 doesn't, so the cell ends in "n=3; 2 of 3 within)" and the mark becomes "short:
// outliers". A median outside the budget keeps the plain "short" from Mark.
void Table::TimedFigure(const QString &label, const QList<double> &values, int decimals,
                        const QString &budget, const std::function<bool(double)> &withinBudget)
{
    const auto game = Summarise(values);
    QString cell = Cell(game, decimals);
    // Cell writes brackets only for more than one sample. For a single one the insertion would
    // land inside the number.
    if (game && game->count > 1) {
        cell.insert(cell.size() - 1, Share(values, withinBudget));
    }
    QString mark = Mark(game, withinBudget);
    // The summary is checked first, since there is no median to read when nothing was measured.
    if (game && withinBudget(game->median)
        && !std::all_of(values.begin(), values.end(), withinBudget)) {
        mark = QStringLiteral("**short**: outliers");
    }
    FRows.append({label, QStringLiteral("—"), cell, budget, mark});
}

void Table::FallSteps()
{
    const QString step = QStringLiteral("fall_step_ms");
    QList<double> firstSteps;
    // The step number is at the end of the detail, so ValuesLike, which matches beginnings, can't
    // select it. The loop gathers step 0 from all the details that have one.
    for (const QString &detail : FResults.Details(step, Game)) {
        if (detail.endsWith(QStringLiteral(":0"))) {
            firstSteps += FResults.Values(step, Game, detail);
        }
    }
    // Row 0 is due two steps of 100 ms after the click, the same schedule that the plot uses. Both
    // ends of the tolerance count as within: 197 and 203 pass.
    TimedFigure(QStringLiteral("Fall, click to board row 0 on screen (two steps), ms"), firstSteps,
                1, QStringLiteral("200 ± 3"), [](double ms) { return std::abs(ms - 200) <= 3; });
    // Pools the intervals of every detail that starts with "r" into one row, so the share counts
    // all of them together.
    TimedFigure(QStringLiteral("Fall, each later step (row k−1 to row k on screen), ms"),
                FResults.ValuesLike(QStringLiteral("fall_interval_ms"), Game, QStringLiteral("r")),
                1, QStringLiteral("100 ± 3"), [](double ms) { return std::abs(ms - 100) <= 3; });
}

// Times a fall from click to landing for one recorded case. The tolerance is 10 ms for the fall as
// a whole, not for each step, and it stands both in the goal's text and in the predicate, so the
// two have to change together.
void Table::WholeFall(const QString &fall, double nominal, const QString &label)
{
    TimedFigure(label, FResults.Values(QStringLiteral("fall_ms"), Game, fall), 1,
                QStringLiteral("%1 ± 10").arg(nominal),
                [nominal](double ms) { return std::abs(ms - nominal) <= 10; });
}

void Table::Hover()
{
    // Leaves the detail at its default "-", so readings stored under another detail aren't
    // counted.
    TimedFigure(QStringLiteral("Hover token on screen after the pointer enters a column, ms"),
                FResults.Values(QStringLiteral("hover_ms"), Game), 1, QStringLiteral("≤ 16"),
                [](double ms) { return ms <= 16; });
}

void Table::Painting()
{
    const QString paint = QStringLiteral("paint_px");
    QList<double> blinks = FResults.ValuesLike(paint, Game, QStringLiteral("blink"));
    // The area is an upper limit, so painting less than a cell passes too. The number is repeated
    // in the goal's text.
    TimedFigure(QStringLiteral("Area painted per blink tick, px"), blinks, 0,
                QStringLiteral("1794 (one cell)"), [](double px) { return px <= 1794; });
    // Twice the blink budget, 2 × 1794 = 3588; the two move together if the cell size changes.
    TimedFigure(QStringLiteral("Area painted per animation step, px"),
                FResults.ValuesLike(paint, Game, QStringLiteral("step")), 0,
                QStringLiteral("3588 (two cells)"), [](double px) { return px <= 3588; });
}

// Lists the speed figures for information: there is no floor to compare with and no goal, so three
// of the cells are fixed dashes. A rate that wasn't measured still gets its row, with a dash from
// Cell.
void Table::Engine()
{
    const QString engine = QStringLiteral("engine_per_s");
    const auto rate = [&](const QString &label, const QString &detail) {
        FRows.append({label, QStringLiteral("—"), Cell(FResults.Summarise(engine, Game, detail), 0),
                      QStringLiteral("—"), QStringLiteral("—")});
    };
    rate(QStringLiteral("Engine: end-of-game tests (TPlateau::TesterFin) per s"),
         QStringLiteral("TesterFin"));
    rate(QStringLiteral("Engine: random games per s (TJoueur::Jouer + TesterFin)"),
         QStringLiteral("gamesJouer"));
    rate(QStringLiteral("Engine: random games per s (TPlateau::JouerCoup, pauses taken out)"),
         QStringLiteral("gamesJouerCoup"));
}

QString Table::Markdown() const
{
    QString text;
    QTextStream out(&text);
    // The fifth heading is left blank for the marks. Header, separator and rows must keep the same
    // five columns.
    out << "| Figure | Floor | Omsel Dravik | Goal | |\n|---|---|---|---|---|\n";
    for (const Row &row : FRows) {
        out << "| " << row.figure << " | " << row.floor << " | " << row.program << " | "
            << row.budget << " | " << row.mark << " |\n";
    }
    return text;
}

QString Report(const Results &results)
{
    Table table(results);
    table.StartUp(QString(), QString());
    table.StartUp(OnGnome, QStringLiteral(", GNOME-family desktop (GTK platform theme)"));
    // Shortens the six calls below, which differ only in figure, moment, label and margin. The
    // moments "start" and "games" are details in the results file and must match it exactly.
    const auto memory
            = [&](const char *what, const char *when, const QString &label, double margin) {
                  table.Memory(QString::fromLatin1(what), QString::fromLatin1(when), label, margin);
              };
    memory("rss_kib", "start", QStringLiteral("RSS 3 s after the first frame, MiB"),
           StartMemoryMarginMib);
    memory("pss_kib", "start", QStringLiteral("PSS 3 s after the first frame, MiB"),
           StartMemoryMarginMib);
    memory("uss_kib", "start", QStringLiteral("Private (USS) 3 s after the first frame, MiB"),
           StartMemoryMarginMib);
    // After the games the margin over the floor is 0.5 MiB, tighter than the 2 MiB allowed at the
    // start.
    memory("rss_kib", "games", QStringLiteral("RSS after 20 games (floor: the same clicks), MiB"),
           GamesMemoryMarginMib);
    memory("pss_kib", "games", QStringLiteral("PSS after 20 games (floor: the same clicks), MiB"),
           GamesMemoryMarginMib);
    memory("uss_kib", "games",
           QStringLiteral("Private (USS) after 20 games (floor: the same clicks), MiB"),
           GamesMemoryMarginMib);
    table.Soak();
    table.IdleCpu(QStringLiteral("schedstat"),
                  QStringLiteral("CPU over 30 s, game running, no input, % of a core "
                                 "(scheduler ns)"));
    table.IdleCpu(QStringLiteral("stat"),
                  QStringLiteral("The same from utime+stime ticks (10 ms each)"));
    table.FallSteps();
    // The nominal times follow the schedule (row + 2) × 100 ms: row 5 gives 700, and row 0 below
    // gives 200.
    table.WholeFall(QStringLiteral("r5"), 700,
                    QStringLiteral("Whole fall into an empty column, click to landing on "
                                   "screen, ms"));
    table.WholeFall(QStringLiteral("r0"), 200,
                    QStringLiteral("Whole fall into a column of five tokens, ms"));
    table.Hover();
    table.Painting();
    table.Engine();
    return table.Markdown();
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to happen before the application object is created, because Qt picks its platform plugin
    // there. The offscreen plugin lets the tool run without a display; a platform already set by
    // the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Needed for the plot, since drawing text on a QImage uses Qt's fonts. Qt also takes the
    // options it knows out of argc and argv, so the arguments are counted only after this line.
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: omsel-bench-report RESULTS.tsv [PLOT.png]\n", stderr);
        // A wrong call exits with 2, a failed read or write with 1.
        return 2;
    }
    try {
        const Results results = Results::Read(QString::fromLocal8Bit(argv[1]));
        // The table contains characters beyond ASCII, such as dashes and ≤, so it is written as
        // UTF-8. It is printed before the plot is drawn, so a plot that can't be saved still
        // leaves the table on standard output, with exit code 1.
        std::fputs(Report(results).toUtf8().constData(), stdout);
        if (argc > 2) {
            DrawFallPlot(results, QString::fromLocal8Bit(argv[2]));
        }
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "omsel-bench-report: %s\n", error.what());
        return 1;
    }
}
