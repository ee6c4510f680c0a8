// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vcl {

using TButton = QPushButton;
using TLabel = QLabel;

// A one-line edit box that reports each key release. A held key reports one release, when it
// is let go, as the platform does; the system's auto-repeat releases are not reported. Its
// length limit counts UTF-16 units, so text cut at the limit never keeps half a character.
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TEdit(QWidget *parent = nullptr);

signals:
    void OnKeyUp(QObject *Sender);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};

} // namespace vcl
