// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace desktop {

// The steps that ready the platform before the application object exists, and the report of a
// display that cannot be had, which the program gives in one line on standard error.

// Chooses the platform Qt starts on: X, through XWayland on a Wayland desktop. With no display
// to run on, reports it and returns false.
bool ChoosePlatform();

// Keeps the accessibility bridge from searching for a way to start a session bus that cannot
// be started.
void SkipHopelessBusLaunch();

// The program's start, from the making of the application object until its window is up. Qt
// reports a platform it cannot open in several lines and aborts, and the X libraries write a
// server's refusal straight to standard error; so, meanwhile, Qt's messages are held back, and
// while the platform starts, standard error is too. A failure then becomes one line and exit
// status 1, and the messages of a start that succeeds are passed on once the window is up. One
// start holds the messages at a time.
class TStartup
{
public:
    // In the order a start goes through them.
    enum class TPhase {
        // Qt's messages and standard error go their usual ways.
        NotHolding,
        // Both are held: a fatal message from Qt means it found no display to start on.
        PlatformStarting,
        // Qt's messages are held: a fatal one is a fault of Qt's own, told in its words.
        WindowBeingBuilt,
        // The held messages are passed on, and every later one goes its usual way.
        Released,
    };

    TStartup() = default;
    // A start given up before its window is up passes on what it held.
    ~TStartup();
    TStartup(const TStartup &) = delete;
    TStartup &operator=(const TStartup &) = delete;

    // Holds Qt's messages and standard error back while the application object is made: a display
    // that is set but cannot be reached, or refuses the program, is then reported in one line,
    // and the program exits with status 1. A fatal message from Qt once the platform has started,
    // as the window is built, is told in Qt's own words, in one line, with the same status.
    void HoldMessages();
    // Passes on what the platform wrote to standard error as it started, which it has; Qt's
    // messages stay held.
    void PassOnPlatformOutput();
    // Where the platform finds no screen, or no font draws letters, says so in one line and exits
    // with status 1.
    void EndUnlessTheWindowCanShow();
    // Passes on the messages held since HoldMessages(), once the window is up.
    void ReleaseMessages();

private:
    struct THeldMessage
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    // Qt's message handler while a start holds the messages.
    static void HoldMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);
    void Hold(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QByteArray StopHoldingRaw();
    [[noreturn]] void End(const QString &line);

    // Read by the message handler, which any thread may call.
    std::atomic<TPhase> FPhase = TPhase::NotHolding;
    QtMessageHandler FPreviousHandler = nullptr;
    std::mutex FHeldMutex;
    std::vector<THeldMessage> FHeld;
    // Where standard error goes while the platform starts, and the real one meanwhile.
    std::FILE *FRawFile = nullptr;
    int FRealStderr = -1;
};

} // namespace desktop
