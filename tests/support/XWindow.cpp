// SPDX-License-Identifier: GPL-3.0-or-later
#include "XWindow.h"

QString WholeName(const QString &caption)
{
    QString pattern = QStringLiteral("^");
    for (const QChar c : caption) {
        if (QStringLiteral(".[]{}()\\*+?^$|").contains(c)) {
            pattern += QLatin1Char('\\');
        }
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}
