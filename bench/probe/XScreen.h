// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

struct Point
{
    int x = 0;
    int y = 0;
};

struct Area
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pixels read back from the screen, row by row, as 0xRRGGBB.
class Snapshot
{
public:
    Snapshot(int width, std::vector<std::uint32_t> pixels);

    std::uint32_t Pixel(int x, int y) const;
    // Pixels of text-black ink inside a region of the snapshot, in its own coordinates.
    int DarkPixels(Area region) const;

private:
    int FWidth;
    std::vector<std::uint32_t> FPixels;
};

// The X display named by DISPLAY, seen and driven as a user would: what the screen shows, the
// windows on it, and pointer input through the XTEST extension.
// The tests' harness (tests/support/XWindow.h) is not used here: it starts an xdotool process for
// each input, which would add milliseconds of jitter to the latencies timed here, and it reads the
// screen through Qt, whose libraries, mapped into the probe, would share their pages with the
// measured program and lower its proportional memory.
class XScreen
{
public:
    XScreen();
    ~XScreen();
    XScreen(const XScreen &) = delete;
    XScreen &operator=(const XScreen &) = delete;

    // A top-level window with exactly this title, or 0.
    xcb_window_t FindWindow(const std::string &title);
    // A top-level window that belongs to another, as a dialog box belongs to its window, or 0.
    xcb_window_t FindTransientFor(xcb_window_t owner);
    bool IsViewable(xcb_window_t window);
    // Where the window's client area starts on the screen.
    Point Origin(xcb_window_t window);
    // What the screen shows in an area given in screen coordinates.
    Snapshot Grab(Area area);

    // Each returns once the server has handled the input.
    void MovePointer(Point to);
    void Click();

private:
    // The first top-level window whose property of this type holds exactly these bytes, or 0.
    xcb_window_t FindTopLevel(xcb_atom_t property, xcb_atom_t type, const std::string &value);
    void FakeInput(std::uint8_t type, std::uint8_t detail, Point at);
    void Sync();

    xcb_connection_t *FConnection;
    xcb_window_t FRoot;
};
