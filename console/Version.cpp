/*
 * Hands the console's program name and file to RegisterProgramVersion.
 */
#include "console/Version.h"

#include "shared/VersionStrings.h"

void RegisterConsoleVersion() { RegisterProgramVersion("Muralto", "muralto.exe"); }
