// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaderLog.h"

#include <QRegularExpression>
#include <QTest>

// Reads what the log gained since the last call before it answers, so the list may be longer at
// the next call and earlier indexes keep their lines.
const QStringList &ReaderLog::Lines(Output output)
{
    Read();
    return output == Output::Speech ? FUtterances : FBraille;
}

// Polls the growing list until a line matches. A caller that notes the list's size before it acts
// and passes it as from skips the lines that came earlier.
qsizetype ReaderLog::WaitFor(Output output, const QString &pattern, qsizetype from, int timeout)
{
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    qsizetype found = -1;
    const bool seen = QTest::qWaitFor(
            [&] {
                const QStringList &lines = Lines(output);
                // The search ends at the first match, because found then stops being negative.
                for (qsizetype at = from; at < lines.size() && found < 0; ++at) {
                    found = whole.match(lines[at]).hasMatch() ? at : -1;
                }
                return found >= 0;
            },
            timeout);
    return seen ? found : -1;
}

QString ReaderLog::Started()
{
    if (WaitFor(QStringLiteral("Screen reader on\\."), 0, ReaderStartTimeout) >= 0) {
        return {};
    }
    QFile output(qEnvironmentVariable("OMSEL_READER_OUTPUT"));
    output.open(QIODevice::ReadOnly);
    return QStringLiteral("the screen reader did not start; it printed:\n")
            + QString::fromLocal8Bit(output.readAll());
}

void ReaderLog::Read()
{
    // The log may not exist yet when the first read comes: nothing is read then, and the next call
    // tries again to open it.
    if (!FFile.isOpen() && !FFile.open(QIODevice::ReadOnly)) {
        return;
    }
    // The decoder keeps its state between reads, so a character whose UTF-8 bytes are split over
    // two reads still comes out whole.
    FPending += FDecoder.decode(FFile.readAll());
    // An utterance may hold quotes and line breaks and ends at a quote followed by a brace; a
    // braille line counts only once its line break is there.
    static const QRegularExpression line(
            QStringLiteral("SPEECH OUTPUT: '(.*?)' ?\\{|BRAILLE LINE:  '([^\\n]*)'\\n"),
            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    qsizetype consumed = 0;
    for (const QRegularExpressionMatch &match : line.globalMatch(FPending)) {
        // Group 1 has no start when the braille half of the pattern matched.
        if (match.capturedStart(1) >= 0) {
            FUtterances.append(match.captured(1).replace(space, QStringLiteral(" ")).trimmed());
        } else {
            FBraille.append(match.captured(2));
        }
        consumed = match.capturedEnd();
    }
    // Keep only what may still begin a line.
    qsizetype open = -1;
    for (const QString &start :
         {QStringLiteral("SPEECH OUTPUT: '"), QStringLiteral("BRAILLE LINE:  '")}) {
        const qsizetype at = FPending.indexOf(start, consumed);
        open = at >= 0 && (open < 0 || at < open) ? at : open;
    }
    // With no unfinished line, the last 32 characters stay unless already consumed: either opening
    // is 16 characters long and may itself be cut by the end of the read.
    FPending.remove(0, open >= 0 ? open : std::max(consumed, FPending.size() - 32));
}

Player Player::Numbered(int number)
{
    return {QStringLiteral("Joueur %1").arg(number),
            number == 1 ? QStringLiteral("X") : QStringLiteral("O")};
}

QString MoveTold(const Player &player, int column, int row, const Player *next)
{
    // Numbered(1) in column 1, row 1, followed by Numbered(2), gives "Joueur 1 (X) : colonne 1,
    // rangée 1. À Joueur 2 (O) de jouer."
    const QString landed
            = QStringLiteral("%1 : colonne %2, rangée %3.").arg(player.Who()).arg(column).arg(row);
    return next ? landed + QStringLiteral(" À %1 de jouer.").arg(next->Who()) : landed;
}

QString WinningMoveTold(const Player &player, int column, int row, const QString &line)
{
    // No next player is passed, as no turn follows a win.
    return MoveTold(player, column, row, nullptr)
            + QStringLiteral(" %1 gagne la partie. %2").arg(player.Who(), line);
}
