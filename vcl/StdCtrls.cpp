#include "StdCtrls.h"

#include <QKeyEvent>

namespace vcl {

void TEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) {
        emit OnKeyUp(this);
    }
}

} // namespace vcl
