// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CompositorInput.h"

#include <QString>

#include <memory>

// Input through GNOME's compositor, mutter, as its remote desktop service gives it on the session
// bus: a session of its own, which lasts as long as the object. Null with the reason why in
// *whyNot when mutter offers none.
std::unique_ptr<CompositorInput> ConnectMutterInput(QString *whyNot);
