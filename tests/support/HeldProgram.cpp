// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldProgram.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <signal.h>

namespace {

constexpr int StopTimeout = 10'000; // milliseconds for every thread to stop

// A thread's state as /proc tells it: the letter after the command's name, which may itself hold
// spaces and parentheses.
char ThreadState(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly)) {
        return '?';
    }
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && nameEnd + 2 < line.size() ? line[nameEnd + 2] : '?';
}

// Whether the process has ended: dead and not yet reaped by its parent, or gone.
bool Ended(qint64 pid)
{
    return QByteArrayLiteral("ZX?").contains(ThreadState(QStringLiteral("/proc/%1/stat").arg(pid)));
}

// Whether each thread of the process has stopped; a thread that has ended, while others of the
// process go on, counts as stopped.
bool AllThreadsStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Stopped, stopped by a tracer, dead, or gone.
        const char state = ThreadState(tasks.filePath(task + QStringLiteral("/stat")));
        if (!QByteArrayLiteral("TtZX?").contains(state)) {
            return false;
        }
    }
    return true;
}

QString Signal(qint64 pid, int signal)
{
    if (kill(pid_t(pid), signal) != 0) {
        return QStringLiteral("signal %1 to process %2 failed: %3")
                .arg(signal)
                .arg(pid)
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return {};
}

} // namespace

HeldProgram::HeldProgram(qint64 pid) : FPid(pid)
{
    if (pid <= 0) {
        FWhyNot = QStringLiteral("the program is not running");
        return;
    }
    FWhyNot = Signal(FPid, SIGSTOP);
    if (!FWhyNot.isEmpty()) {
        return;
    }
    FStopped = true;
    // An ended program takes the signal while its parent has not yet reaped it.
    if (!QTest::qWaitFor([this] { return Ended(FPid) || AllThreadsStopped(FPid); }, StopTimeout)) {
        FWhyNot = QStringLiteral("the program's threads did not all stop within %1 ms")
                          .arg(StopTimeout);
    } else if (Ended(FPid)) {
        FWhyNot = QStringLiteral("the program has ended");
    }
}

HeldProgram::~HeldProgram()
{
    Resume();
}

QString HeldProgram::Resume()
{
    if (!FStopped) {
        return {};
    }
    FStopped = false;
    return Signal(FPid, SIGCONT);
}
