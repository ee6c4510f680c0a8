#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vcl {

using TButton = QPushButton;
using TLabel = QLabel;

// A one-line edit box that reports each key release. A held key reports one release, when it
// is let go, as the platform does; the system's auto-repeat releases are not reported.
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void OnKeyUp(QObject *Sender);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};

} // namespace vcl
