// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompositorInput.h"

#include "KwinInput.h"
#include "MutterInput.h"

#include <QHash>

#include <linux/input-event-codes.h>

namespace {

// The keys of a US keyboard, which the compositors take by default, for the characters typed.
const QHash<QChar, int> &Keys()
{
    // The table is built on the first call and kept, so later calls hand back a reference to the
    // same one.
    static const QHash<QChar, int> keys = [] {
        QHash<QChar, int> table {{QLatin1Char(' '), KEY_SPACE},
                                 {QLatin1Char('\n'), KEY_ENTER},
                                 {QLatin1Char('0'), KEY_0}};
        // The digits 1 to 9 follow each other, and so do the letters of each of the three rows.
        for (int digit = 1; digit <= 9; ++digit) {
            // Digit 1 gives KEY_1 and 9 gives KEY_1 + 8, which is KEY_9. 0 has its own entry above
            // because its code comes after that of 9, not before that of 1.
            table.insert(QLatin1Char(char('0' + digit)), KEY_1 + digit - 1);
        }
        const std::pair<const char *, int> rows[] {
                {"qwertyuiop", KEY_Q}, {"asdfghjkl", KEY_A}, {"zxcvbnm", KEY_Z}};
        for (const auto &[letters, first] : rows) {
            for (int i = 0; letters[i] != '\0'; ++i) {
                // The codes run along a row from its first letter: 'e', at index 2 of the top row,
                // gets KEY_Q + 2, which is KEY_E.
                table.insert(QLatin1Char(letters[i]), first + i);
            }
        }
        return table;
    }();
    return keys;
}

} // namespace

QString CompositorInput::ClickAt(QPoint at)
{
    // A failed move stops here, or the click would land wherever the pointer was left.
    const QString why = MoveTo(at);
    return why.isEmpty() ? Click() : why;
}

QString CompositorInput::Type(const QString &text)
{
    // The whole text is checked before a key is pressed, so "abC" fails on the capital without
    // typing "ab".
    for (const QChar c : text) {
        if (!Keys().contains(c)) {
            return QStringLiteral("no key types \"%1\"").arg(c);
        }
    }
    for (const QChar c : text) {
        if (QString why = Key(Keys().value(c)); !why.isEmpty()) {
            return why;
        }
    }
    return {};
}

std::unique_ptr<CompositorInput> ConnectCompositorInput(QString *whyNot)
{
    // An unset variable matches neither name and ends in the message below.
    const QString compositor = qEnvironmentVariable("OMSEL_COMPOSITOR");
    if (compositor == QLatin1String("mutter")) {
        return ConnectMutterInput(whyNot);
    }
    if (compositor == QLatin1String("kwin")) {
        return ConnectKwinInput(whyNot);
    }
    *whyNot = QStringLiteral("OMSEL_COMPOSITOR names no compositor known to the tests: \"%1\"")
                      .arg(compositor);
    return nullptr;
}
