#pragma once
// The check of a settings file that the site sent, before it replaces the
// local "muralto.xml": it must load as a settings document, still hold what
// the programs need to reach the site again (the site host and the address of
// the settings file itself), and every value that the console or the agent
// reads from it must read as a text (no markup or entity where a text
// belongs); otherwise one bad reply would break the programs until the next
// good one, or end every later refresh.

#include "shared/xml_def.h"

#include <memory>
#include <string>
#include <string_view>

// The reply as a settings document; raises EDOMParseError when it is not one,
// lacks the host or the settings-file address, or holds a value the programs
// cannot read.
std::shared_ptr<IXMLMuraltoType> CheckSettingsReply(std::string_view bytes);

// Checks the reply and then writes it over the file (atomically); the file
// stays as it was when either step fails.
void ReplaceSettingsFileWith(std::string_view bytes, const std::string &file);
