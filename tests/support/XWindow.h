// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A caption as a regular expression for xdotool's search (POSIX extended), matching it whole.
QString WholeName(const QString &caption);
