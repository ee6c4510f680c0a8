// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>

namespace desktop {

// Tells the keyboard's repeats of a held key from fresh presses. Qt marks most repeats; on X11
// a repeat comes as a release and a press of the key at the same moment, which Qt leaves
// unmarked when it reads the release before the press has arrived.
class TKeyRepeats
{
public:
    // Given every key press and release in turn; true for a press that repeats a held key.
    bool IsRepeat(const QKeyEvent &key);

private:
    int FReleasedKey = 0;
    quint64 FReleasedAt = 0;
};

} // namespace desktop
