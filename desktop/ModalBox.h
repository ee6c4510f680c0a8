// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;
class QWidget;

namespace desktop {

// How the program's modal boxes behave beside a window manager and other programs.

// Shows a modal box over its owner and returns once the user has dismissed it, or the owner's
// window was destroyed. Keys and clicks made before the box was on screen never reach it. While
// the user is in another program, the box waits without taking the keyboard and the owner asks
// for attention, until the user comes back.
void ExecModal(QDialog &box);

// For a box's own show event: makes it wide enough for its caption and the title bar's buttons,
// and centres it over its owner, frame included.
void KeepRoomForTheCaption(QWidget &box);
void PlaceOverOwner(QWidget &box);

} // namespace desktop
