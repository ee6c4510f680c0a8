// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"
#include "ui/Main.h"
#include "vcl/Forms.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!vcl::TApplication::Initialize()) {
        return EXIT_FAILURE;
    }
    vcl::TApplication Application(argc, argv, ProgramIcon);
    Application.CreateForm<TFMain>();
    return Application.Run();
}
