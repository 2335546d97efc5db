// Fuzz target: a language file, parsed and bound as the programs bind it, and
// every text list read.
#include "platform/Exceptions.h"
#include "platform/XMLDoc.h"
#include "shared/LanguageDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Reads each item's text so that any fault in reaching an entry shows during the run; Count() is
// read again on every pass.
void ReadAll(platform::IXMLNodeCollection &list) {
    for (int i = 0; i < list.Count(); ++i)
        (void)list.Item(i)->Text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        // The parse and the binding to "applang" share one try, so input refused at either step
        // ends quietly in the catch.
        auto document = platform::TXMLDocument::LoadFromXML(text)->GetDocBinding<TXMLApplangType>("applang");
        auto main = document->Get_Main();
        (void)main->Get_Caption();
        ReadAll(*main->Get_Textlines());
        (void)main->Get_Menu()->Get_Apply();
        ReadAll(*main->Get_Menupopup());
        ReadAll(*main->Get_Toolbar_hint());
        auto agent = document->Get_Agent();
        (void)agent->Get_Caption();
        ReadAll(*agent->Get_Agent_popup());
        ReadAll(*agent->Get_Agent_text());
    } catch (const platform::Exception &) {
    }
    // Every input returns 0; only a crash or an escaping exception of another type marks a
    // finding.
    return 0;
}
