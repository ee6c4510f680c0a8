// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/KeyRepeats.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vcl {

using TLabel = QLabel;

// A push button that Return and Enter press while it has the focus, as Space does: once per
// key press, never on a held key's repeats.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    desktop::TKeyRepeats FRepeats;
};

// A one-line edit box that reports each key release. A held key reports one release, when it
// is let go, as the platform does; the system's auto-repeat releases are not reported. Its
// length limit counts UTF-16 units, so text cut at the limit never keeps half a character.
// Control characters never enter it, and pasted text is cut at its first line break.
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TEdit(QWidget *parent = nullptr);

    // Ctrl+V, Shift+Insert and the menu's Paste all come here.
    void PasteFromClipboard();

signals:
    void OnKeyUp(QObject *Sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Paste(QClipboard::Mode mode);
};

} // namespace vcl
