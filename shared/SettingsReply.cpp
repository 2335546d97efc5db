#include "shared/SettingsReply.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

namespace {

bool Blank(const std::string &text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Reads every value that the console or the agent reads from a settings file,
// through the accessors they read it with: a value either of them could not
// read (markup or an entity where a text belongs) raises here, before the
// reply takes the place of a file they can read.
void ReadEveryUsedValue(IXMLMuraltoType &xml) {
    (void)xml.Get_Sysdef()->Get_Version();
    auto targets = xml.Get_Systargets();
    (void)targets->Get_Host();
    (void)targets->Get_Netfile();
    (void)targets->Get_Homeurl();
    (void)targets->Get_Mailto();
    (void)targets->Get_Mailprot()->Text();
    (void)targets->Get_Defaultimage();
    (void)targets->Get_Downloadpic();
    (void)targets->Get_Installpack();
    (void)targets->Get_Hint();
    (void)targets->Get_Extensions();
    auto themes = xml.Get_Themes();
    (void)themes->Get_Location();
    (void)themes->Get_Document();
    auto lines = themes->Get_Lines();
    for (int i = 0; i < lines->Count(); ++i)
        (void)lines->Item(i)->Text();
    for (const auto &banner : {std::static_pointer_cast<IXMLBannerShape>(xml.Get_Banner()),
                               std::static_pointer_cast<IXMLBannerShape>(xml.Get_Minibanner())}) {
        (void)banner->Get_Url();
        (void)banner->Get_Picture();
        (void)banner->Get_Hint();
    }
}

} // namespace

std::shared_ptr<IXMLMuraltoType> CheckSettingsReply(std::string_view bytes) {
    auto xml = LoadSettingsXML(bytes);
    try {
        ReadEveryUsedValue(*xml);
    } catch (const platform::EXMLDocError &error) {
        throw platform::EDOMParseError(std::string("The settings file holds a value the programs cannot read: ") +
                                       error.what());
    }
    auto targets = xml->Get_Systargets();
    if (Blank(targets->Get_Host()) || Blank(targets->Get_Netfile()))
        throw platform::EDOMParseError("The settings file names no site host or no settings-file address");
    return xml;
}

void ReplaceSettingsFileWith(std::string_view bytes, const std::string &file) {
    CheckSettingsReply(bytes);
    platform::WriteFileAtomically(file, bytes);
}
