#pragma once
// The configuration values both programs keep in the registry ("cfg_Action"
// to "cfg_lang") and the field of TConfig each one fills.

#include "shared/ShareMisc.h"
#include "shared/WinRegistry.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// The designed definition lines of the configuration values in the order the
// programs keep them, without the one value a program has no line for (the
// console keeps no "cfg_LastImageError", the agent no "cfg_MailUser"). The
// middle field is the designed default that reads ignore.
std::vector<TDesignedLine> ConfigDesigns(std::string_view without);

// Reads line n of the registry component into the field of cfg that its value
// name names, tolerantly (see ReadRegistryLine); the priority keeps its low 16
// bits. Failed, reading nothing, when the line names no configuration value.
TLineRead ReadConfigLine(TWinRegistry &registry, std::size_t n, TConfig &cfg);

// Writes the configuration value each line names from its field of cfg, typed
// (a text may hold any character); the time of the change keeps whole seconds,
// as its text form does. Lines that name no configuration value are skipped.
void WriteConfigValues(platform::TRegistry &registry, std::span<const TDesignedLine> lines, const TConfig &cfg);
