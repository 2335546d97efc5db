// Fuzz target: a settings file ("muralto.xml") as the site might send it,
// loaded, checked as a settings reply and read through every accessor the
// programs use.
#include "platform/Exceptions.h"
#include "shared/SettingsReply.h"
#include "shared/xml_def.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        CheckSettingsReply(text);
    } catch (const platform::Exception &) {
    }
    try {
        auto xml = LoadSettingsXML(text);
        auto sysdef = xml->Get_Sysdef();
        auto targets = xml->Get_Systargets();
        (void)targets->Get_Host();
        (void)targets->Get_Netfile();
        (void)targets->Get_Homeurl();
        (void)targets->Get_Extensions();
        (void)targets->Get_Downloadpic();
        (void)targets->Get_Defaultimage();
        auto themes = xml->Get_Themes();
        (void)themes->Get_Location();
        (void)themes->Get_Document();
        auto lines = themes->Get_Lines();
        for (int i = 0; i < lines->Count(); ++i)
            (void)lines->Item(i)->Text();
        for (auto banner : {std::static_pointer_cast<IXMLBannerShape>(xml->Get_Banner()),
                            std::static_pointer_cast<IXMLBannerShape>(xml->Get_Minibanner())}) {
            (void)banner->Get_Url();
            (void)banner->Get_Picture();
            (void)banner->Get_Hint();
        }
    } catch (const platform::Exception &) {
    }
    return 0;
}
