#pragma once
// The check of a settings file that the site sent, before it replaces the
// local "muralto.xml": it must load as a settings document and still hold what
// the programs need to reach the site again (the site host and the address of
// the settings file itself); otherwise one bad reply would end every later
// refresh.

#include "shared/xml_def.h"

#include <memory>
#include <string>
#include <string_view>

// The reply as a settings document; raises EDOMParseError when it is not one
// or lacks the host or the settings-file address.
std::shared_ptr<IXMLMuraltoType> CheckSettingsReply(std::string_view bytes);

// Checks the reply and then writes it over the file (atomically); the file
// stays as it was when either step fails.
void ReplaceSettingsFileWith(std::string_view bytes, const std::string &file);
