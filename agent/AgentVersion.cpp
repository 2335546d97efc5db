/*
 * Passes the agent's program name and executable file name to the shared version registration.
 */
#include "agent/AgentVersion.h"

#include "shared/VersionStrings.h"

void RegisterAgentVersion() { RegisterProgramVersion("Trayvo", "Trayvo.exe"); }
