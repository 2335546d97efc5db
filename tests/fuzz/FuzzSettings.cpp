// Fuzz target: a settings file ("muralto.xml") as the site might send it,
// loaded, checked as a settings reply and read through every accessor the
// programs use. A reply that the check lets replace the settings file must
// read through all of them without an error: otherwise it would break the
// console or the agent once stored.
#include "platform/Exceptions.h"
#include "shared/SettingsReply.h"
#include "shared/xml_def.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Every value the console and the agent read from their settings document.
void ReadAsThePrograms(IXMLMuraltoType &xml) {
    (void)xml.Get_Sysdef()->Get_Version();
    auto targets = xml.Get_Systargets();
    (void)targets->Get_Host();
    (void)targets->Get_Netfile();
    (void)targets->Get_Homeurl();
    (void)targets->Get_Mailto();
    (void)targets->Get_Mailprot()->Text();
    (void)targets->Get_Extensions();
    (void)targets->Get_Downloadpic();
    (void)targets->Get_Defaultimage();
    (void)targets->Get_Installpack();
    (void)targets->Get_Hint();
    auto themes = xml.Get_Themes();
    (void)themes->Get_Location();
    (void)themes->Get_Document();
    auto lines = themes->Get_Lines();
    for (int i = 0; i < lines->Count(); ++i)
        (void)lines->Item(i)->Text();
    for (auto banner : {std::static_pointer_cast<IXMLBannerShape>(xml.Get_Banner()),
                        std::static_pointer_cast<IXMLBannerShape>(xml.Get_Minibanner())}) {
        (void)banner->Get_Url();
        (void)banner->Get_Picture();
        (void)banner->Get_Hint();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    bool accepted = false;
    try {
        CheckSettingsReply(text);
        accepted = true;
    } catch (const platform::Exception &) {
    }
    try {
        ReadAsThePrograms(*LoadSettingsXML(text));
    } catch (const platform::Exception &error) {
        if (accepted) {
            std::fprintf(stderr, "An accepted settings reply fails a read: %s\n", error.what());
            std::abort();
        }
    }
    return 0;
}
