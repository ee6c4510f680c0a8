// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CompositorInput.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <memory>

// Another program beside the game in a Wayland session, as a text editor is: a window the user
// goes to by a click, which keeps what is typed into it. Either a native Wayland window, in a
// program of its own, or an X window of the test's own, through XWayland.
class OtherProgram
{
public:
    enum class Kind { Wayland, X };
    virtual ~OtherProgram() = default;

    // Shows the window, and finds where the compositor placed it: why not, empty once done.
    virtual QString Show(CompositorInput &input) = 0;
    // The window on the screen, in the compositor's coordinates.
    virtual QRect Place() const = 0;
    // The text of the keys it received, Return as "\n".
    virtual QString Typed() = 0;
    // Whether it has the keyboard now.
    virtual bool HasKeyboard() = 0;
    // The X window's id, none for a Wayland one.
    virtual quint32 XId() const = 0;
};

// The window's size: small enough that wherever the compositor places it, the game's window can
// be placed with one corner under it; kwin places it in the screen's middle, which leaves less
// than half the screen's width on either side. Under mutter, a native Wayland window as narrow
// as that was seen not to cover the game's corner where its size put it, and mutter then found
// the game in full view and marked no attention: it is wider there, as it has room to be.
inline QSize OtherProgramSize()
{
    return qEnvironmentVariable("OMSEL_COMPOSITOR") == QLatin1String("kwin") ? QSize(80, 80)
                                                                             : QSize(120, 80);
}

std::unique_ptr<OtherProgram> MakeOtherProgram(OtherProgram::Kind kind, const QString &caption);
