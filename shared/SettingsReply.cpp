#include "shared/SettingsReply.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

namespace {

bool Blank(const std::string &text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

std::shared_ptr<IXMLMuraltoType> CheckSettingsReply(std::string_view bytes) {
    auto xml = LoadSettingsXML(bytes);
    auto targets = xml->Get_Systargets();
    if (Blank(targets->Get_Host()) || Blank(targets->Get_Netfile()))
        throw platform::EDOMParseError("The settings file names no site host or no settings-file address");
    return xml;
}

void ReplaceSettingsFileWith(std::string_view bytes, const std::string &file) {
    CheckSettingsReply(bytes);
    platform::WriteFileAtomically(file, bytes);
}
