// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a program's window from outside, as a user meets it: start-up until the first frame
// is on screen, memory, idle CPU time, and for the game the hover token, the fall animation and
// whole games played with xdotool. Prints one tab-separated line per figure:
// figure, subject, detail, value.
#include "ProbedWindow.h"
#include "Process.h"
#include "XScreen.h"

#include "tests/support/QuickWin.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Options
{
    std::string mode;
    std::string subject;
    std::string program;
    std::string title;
    int games = 20;
    // In soak mode: RSS is read after this many games, then every step games.
    int soakFirst = 20;
    int soakStep = 20;
    int idleSeconds = 30;
    int hoverMoves = 20;
};

void Report(const Options &options, const std::string &figure, const std::string &detail,
            double value)
{
    std::printf("%s\t%s\t%s\t%.3f\n", figure.c_str(), options.subject.c_str(), detail.c_str(),
                value);
    std::fflush(stdout);
}

void Progress(const Options &options, const std::string &what)
{
    std::cerr << "  " << options.subject << ": " << what << std::endl;
}

Clock::time_point Midpoint(Clock::time_point from, Clock::time_point to)
{
    return from + (to - from) / 2;
}

// The first frame is on screen once the window is mapped and both ends of its pale drop row
// show; Qt puts a window's first frame on screen in one piece. The CPU time the program used
// until then varies less than the wall time on a busy machine.
xcb_window_t WaitForFirstFrame(XScreen &screen, Child &child, const Options &options)
{
    xcb_window_t window = 0;
    while (child.Running() && Clock::now() - child.Started() < 30s) {
        window = window ? window : screen.FindWindow(options.title);
        if (window && screen.IsViewable(window)) {
            if (ProbedWindow(screen, window).ShowsDropRow()) {
                Report(options, "startup_ms", "-",
                       MillisecondsBetween(child.Started(), Clock::now()));
                const auto used = ScheduledTime(child.Pid());
                Report(options, "startup_cpu_ms", "-",
                       std::chrono::duration<double, std::milli>(used).count());
                return window;
            }
        }
        Pause(1ms);
    }
    throw std::runtime_error(options.program + " showed no window");
}

void ReportMemory(const Options &options, pid_t pid, const std::string &when)
{
    const Memory memory = ReadMemory(pid);
    Report(options, "rss_kib", when, static_cast<double>(memory.rssKib));
    Report(options, "pss_kib", when, static_cast<double>(memory.pssKib));
    Report(options, "uss_kib", when, static_cast<double>(memory.ussKib));
}

void MeasureIdleCpu(const Options &options, pid_t pid)
{
    Progress(options, std::to_string(options.idleSeconds) + " s of idle CPU time");
    const auto start = Clock::now();
    const auto scheduled = ScheduledTime(pid);
    const auto ticks = TickTime(pid);
    Pause(std::chrono::seconds(options.idleSeconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto percent = [elapsed](std::chrono::nanoseconds used) {
        return std::chrono::duration<double>(used).count() / elapsed * 100.0;
    };
    Report(options, "idle_cpu_pct", "schedstat", percent(ScheduledTime(pid) - scheduled));
    Report(options, "idle_cpu_pct", "stat", percent(TickTime(pid) - ticks));
}

// Moves the pointer into another column while the hover token shows, and times the token's
// arrival there on screen.
void MeasureHover(const Options &options, XScreen &screen, ProbedWindow &window)
{
    Progress(options, "hover token following the pointer");
    std::mt19937 random(7);
    int column = 1;
    screen.MovePointer(window.CellCentre(column, 3));
    for (int move = 0; move < options.hoverMoves; ++move) {
        if (!window.WaitForToken(column, 0, 3s)) {
            throw std::runtime_error("the hover token never showed");
        }
        Pause(std::chrono::milliseconds(std::uniform_int_distribution(20, 300)(random)));
        const int next = (column + 3) % ProbedWindow::Columns;
        const auto before = Clock::now();
        screen.MovePointer(window.CellCentre(next, 3));
        const auto moved = Midpoint(before, Clock::now());
        std::optional<double> delay;
        while (!delay && Clock::now() - moved < 2s) {
            const auto asked = Clock::now();
            const bool shown = window.ShowsToken(next, 0);
            if (shown) {
                delay = MillisecondsBetween(moved, Midpoint(asked, Clock::now()));
            }
        }
        if (!delay) {
            throw std::runtime_error("the hover token did not follow the pointer");
        }
        Report(options, "hover_ms", "-", *delay);
        column = next;
    }
}

// The topmost board row, down to grid row lastRow, whose cell in the column shows a token. The
// drop row is left out: once the token lands, the blink tick that fell due meanwhile shows the
// hover token there within a millisecond.
std::optional<int> TopToken(ProbedWindow &window, XScreen &screen, int column, int lastRow)
{
    const Snapshot strip = screen.Grab(window.ColumnStrip(column));
    const Area origin = window.Cell(column, 0);
    for (int row = 1; row <= lastRow; ++row) {
        const Area cell = window.Cell(column, row);
        if (strip.DarkPixels({0, cell.y - origin.y, cell.width, cell.height})
            >= ProbedWindow::TokenInk) {
            return row;
        }
    }
    return std::nullopt;
}

// Clicks a column and records, as fast as the screen can be read, when the falling token
// reaches each row on screen, until it lands in boardRow.
void MeasureFall(const Options &options, XScreen &screen, ProbedWindow &window, int column,
                 int boardRow)
{
    screen.MovePointer(window.CellCentre(column, 3));
    Pause(200ms);
    const int landing = boardRow + 1;
    const auto before = Clock::now();
    screen.Click();
    const auto clicked = Midpoint(before, Clock::now());
    std::map<int, double> reached;
    while (!reached.contains(landing)) {
        const auto asked = Clock::now();
        const std::optional<int> top = TopToken(window, screen, column, landing);
        const double at = MillisecondsBetween(clicked, Midpoint(asked, Clock::now()));
        if (top && (reached.empty() || *top > reached.rbegin()->first)) {
            reached[*top] = at;
        }
        if (at > 3000) {
            throw std::runtime_error("the token did not land");
        }
    }
    const std::string fall = std::string("r").append(std::to_string(boardRow));
    Report(options, "fall_ms", fall, reached.at(landing));
    for (const auto &[row, at] : reached) {
        const std::string step = fall + ":" + std::to_string(row - 1);
        Report(options, "fall_step_ms", step, at);
        if (reached.contains(row - 1)) {
            Report(options, "fall_interval_ms", step, at - reached.at(row - 1));
        }
    }
    Pause(200ms);
}

// Fills every other column from the bottom up, alternating players, so that no one wins.
void MeasureFalls(const Options &options, XScreen &screen, ProbedWindow &window)
{
    Progress(options, "fall animation");
    screen.MovePointer(window.ButtonCentre());
    screen.Click();
    Pause(300ms);
    for (int column = 0; column < ProbedWindow::Columns; column += 2) {
        for (int boardRow = 5; boardRow >= 0; --boardRow) {
            MeasureFall(options, screen, window, column, boardRow);
        }
    }
}

void XdotoolClick(Point at)
{
    Run({"xdotool", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click",
         "1"});
}

// The end-of-game box belongs to the game's window.
xcb_window_t WaitForMessageBox(XScreen &screen, const ProbedWindow &window)
{
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
        const xcb_window_t box = screen.FindTransientFor(window.Id());
        if (box && screen.IsViewable(box)) {
            return box;
        }
        Pause(10ms);
    }
    throw std::runtime_error("no end-of-game message showed");
}

void DismissMessageBox(XScreen &screen, const ProbedWindow &window)
{
    const xcb_window_t box = WaitForMessageBox(screen, window);
    Run({"xdotool", "windowfocus", "--sync", std::to_string(box)});
    Run({"xdotool", "key", "Return"});
    const auto deadline = Clock::now() + 5s;
    while (screen.IsViewable(box)) {
        if (Clock::now() > deadline) {
            throw std::runtime_error("the end-of-game message stayed open");
        }
        Pause(10ms);
    }
}

// A quick vertical win: the first player stacks four tokens in column 0 while the second puts
// three in column 1. The floor program gets the same clicks and shows nothing in return.
void PlayGames(const Options &options, XScreen &screen, ProbedWindow &window, bool isGame)
{
    Progress(options, std::to_string(options.games) + " games with xdotool");
    for (int game = 0; game < options.games; ++game) {
        XdotoolClick(window.ButtonCentre());
        Pause(200ms);
        for (int move = 0; move < int(QuickWin.size()); ++move) {
            const int column = QuickWin[move];
            const int landing = QuickWinLanding(move);
            XdotoolClick(window.CellCentre(column, 3));
            if (isGame && !window.WaitForToken(column, landing, 3s)) {
                throw std::runtime_error("a token did not land");
            }
            Pause(isGame ? 150ms : 20ms);
        }
        if (isGame) {
            DismissMessageBox(screen, window);
        }
        Pause(100ms);
    }
}

// One quick game through XTEST: the first player stacks four tokens in column 0, the second
// three in column 1; each click soon after the last token landed (the program ignores clicks
// within 100 ms of the end of a move, which on a busy machine may come some time after the
// landing shows). 5 to 7 s a game, four of them the falls.
void PlaySoakGame(XScreen &screen, ProbedWindow &window)
{
    screen.MovePointer(window.ButtonCentre());
    screen.Click();
    for (int move = 0; move < int(QuickWin.size()); ++move) {
        const int column = QuickWin[move];
        const int landing = QuickWinLanding(move);
        Pause(200ms);
        screen.MovePointer(window.CellCentre(column, 3));
        screen.Click();
        if (!window.WaitForToken(column, landing, 3s)) {
            throw std::runtime_error("a token did not land");
        }
    }
    DismissMessageBox(screen, window);
}

// Many games in a row, as over a long evening: RSS after the first soakFirst games and then
// every soakStep games.
void Soak(const Options &options, XScreen &screen, ProbedWindow &window, Child &child)
{
    Progress(options, std::to_string(options.games) + " quick games");
    for (int game = 1; game <= options.games; ++game) {
        PlaySoakGame(screen, window);
        if (game >= options.soakFirst && (game - options.soakFirst) % options.soakStep == 0) {
            Pause(1s);
            Report(options, "soak_rss_kib", std::to_string(game),
                   static_cast<double>(ReadMemory(child.Pid()).rssKib));
        }
    }
}

void Session(const Options &options, bool full)
{
    XScreen screen;
    Child child(options.program);
    const xcb_window_t id = WaitForFirstFrame(screen, child, options);
    if (!full) {
        Pause(300ms);
        Report(options, "rss_kib", "first-frame",
               static_cast<double>(ReadMemory(child.Pid()).rssKib));
        return;
    }
    if (options.mode == "soak") {
        ProbedWindow window(screen, id);
        Pause(1s);
        Soak(options, screen, window, child);
        return;
    }
    ProbedWindow window(screen, id);
    Pause(3s);
    ReportMemory(options, child.Pid(), "start");
    const bool isGame = options.mode == "game";
    screen.MovePointer(window.ButtonCentre());
    screen.Click();
    Pause(2s);
    MeasureIdleCpu(options, child.Pid());
    if (isGame) {
        MeasureHover(options, screen, window);
        MeasureFalls(options, screen, window);
    }
    PlayGames(options, screen, window, isGame);
    Pause(2s);
    ReportMemory(options, child.Pid(), "games");
    if (!child.Running()) {
        throw std::runtime_error(options.program + " ended during the session");
    }
}

Options Parse(int argc, char *argv[])
{
    if (argc < 5) {
        throw std::invalid_argument(
                "usage: omsel-screen-probe startup|floor|game|soak SUBJECT PROGRAM TITLE "
                "[--games N] [--idle SECONDS] [--hover MOVES]");
    }
    Options options {argv[1], argv[2], argv[3], argv[4]};
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::stoi(argv[i + 1]);
        if (name == "--games") {
            options.games = value;
        } else if (name == "--idle") {
            options.idleSeconds = value;
        } else if (name == "--hover") {
            options.hoverMoves = value;
        } else {
            throw std::invalid_argument(std::string("unknown option ").append(name));
        }
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        const Options options = Parse(argc, argv);
        Session(options, options.mode != "startup");
        return EXIT_SUCCESS;
    } catch (const std::exception &error) {
        std::cerr << "omsel-screen-probe: " << error.what() << std::endl;
        return EXIT_FAILURE;
    }
}
