// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyRepeats.h"

namespace desktop {

bool TKeyRepeats::IsRepeat(const QKeyEvent &key)
{
    if (key.type() == QEvent::KeyRelease) {
        FReleasedKey = key.key();
        FReleasedAt = key.timestamp();
        return false;
    }
    // Events made by the program itself carry no moment.
    const bool pairedWithRelease
            = key.key() == FReleasedKey && FReleasedAt != 0 && key.timestamp() == FReleasedAt;
    FReleasedKey = 0;
    return key.isAutoRepeat() || pairedWithRelease;
}

} // namespace desktop
