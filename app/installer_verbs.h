#pragma once
// The verbs the installer starts the program with; each ends the process.
#include "app/command_line.h"

void RunInstallerVerb(QdmInstallerVerb verb);
