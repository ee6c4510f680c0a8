// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// What the Orca screen reader presents, read from its log as the log grows (the log
// screen-reader-session.sh names in OMSEL_SPEECH_LOG): what it says, and each line it puts on
// the braille display.

// Timeouts are generous: the program may run under AddressSanitizer, several times slower.
inline constexpr int ReaderStartTimeout = 60'000; // the reader to start, the window to show
inline constexpr int SpeechTimeout = 30'000; // the reader to say what a key leads to

enum class Output { Speech, Braille };

class ReaderLog
{
public:
    explicit ReaderLog(const QString &path) : FFile(path) { }

    // Every utterance or braille line so far; in an utterance, each run of spaces and line
    // breaks is made one space.
    const QStringList &Lines(Output output);
    const QStringList &Utterances() { return Lines(Output::Speech); }
    QString Said() { return Utterances().join(QLatin1Char('\n')); }

    // Waits for a line, from an index on, that matches the pattern whole; returns its index, or
    // -1 once the timeout has passed.
    qsizetype WaitFor(Output output, const QString &pattern, qsizetype from,
                      int timeout = SpeechTimeout);
    qsizetype WaitFor(const QString &pattern, qsizetype from, int timeout = SpeechTimeout)
    {
        return WaitFor(Output::Speech, pattern, from, timeout);
    }

    // Why the reader did not say it is on, with what it printed; empty once it has.
    QString Started();

private:
    void Read();

    QFile FFile;
    QStringDecoder FDecoder {QStringDecoder::Utf8};
    QString FPending;
    QStringList FUtterances;
    QStringList FBraille;
};

// A player as the program names them to the reader: by default "Joueur 1" plays X.
struct Player
{
    QString Name;
    QString Token;
    QString Who() const { return QStringLiteral("%1 (%2)").arg(Name, Token); }
    static Player Numbered(int number);
};

// A move as the program tells it: its player, its column and its row counted from 1, the
// bottom row 1; then whose turn follows, when the game goes on.
QString MoveTold(const Player &player, int column, int row, const Player *next);
// The same for the move that wins, with the winner and the line: "Alignement : colonne 1,
// rangées 1 à 4." for four up the first column.
QString WinningMoveTold(const Player &player, int column, int row, const QString &line);
