#pragma once
// Registers the version resource compiled into the agent program.
void RegisterAgentVersion();
