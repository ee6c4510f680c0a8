// SPDX-License-Identifier: GPL-3.0-or-later
#include "StdCtrls.h"

#include <QKeyEvent>
#include <QValidator>

namespace vcl {

namespace {

// Drops the half of a character that a cut at the length limit leaves behind.
class TWholeCharacters : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            const bool pairStart = input[i].isHighSurrogate() && i + 1 < input.size()
                    && input[i + 1].isLowSurrogate();
            if (pairStart) {
                ++i;
            } else if (input[i].isSurrogate()) {
                input.remove(i--, 1);
                pos = std::min<int>(pos, int(input.size()));
            }
        }
        return Acceptable;
    }
};

} // namespace

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new TWholeCharacters(this));
}

void TEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) {
        emit OnKeyUp(this);
    }
}

} // namespace vcl
