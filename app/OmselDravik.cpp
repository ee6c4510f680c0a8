// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"
#include "ui/Main.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <cstdlib>

int main(int argc, char *argv[])
{
    desktop::TStartup Start;
    if (!vcl::TApplication::Initialize(Start)) {
        return EXIT_FAILURE;
    }
    // The game has no command line: Qt's own options, such as -display and -platform, are not
    // taken either, so that the display variables alone choose where the window shows.
    int programNameOnly = std::min(argc, 1);
    vcl::TApplication Application(Start, programNameOnly, argv, ProgramIcon);
    Application.CreateForm<TFMain>();
    return Application.Run();
}
