#pragma once
// Registers the version resource compiled into the console program.
void RegisterConsoleVersion();
