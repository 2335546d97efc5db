// Settings and language documents larger than any real one are refused as a
// document that cannot be loaded, from a file and from a settings reply.

#include "shared/LanguageDocument.h"
#include "shared/SettingsReply.h"
#include "shared/xml_def.h"

#include "platform/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using testing_support::TempDir;

namespace {

// A well-formed document of exactly `size` bytes: the root's content, then a
// comment that fills it up.
std::string DocumentOfSize(const std::string &root, const std::string &content, std::size_t size) {
    // The head ends by opening an XML comment, so the filler bytes count toward the size but add
    // no content.
    const std::string head = "<?xml version=\"1.0\"?><" + root + ">" + content + "<!--";
    const std::string tail = "--></" + root + ">";
    // The filler count is unsigned, so the requested size must be larger than head and tail
    // together.
    EXPECT_GT(size, head.size() + tail.size());
    // For example, a size of 100 with a 40-byte head and a 12-byte tail gives 48 filler bytes. The
    // filler is a single character repeated, so it can never hold the "--" that XML comments
    // forbid.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// These targets let the settings-file case read a host back and so prove the document was fully
// parsed.
const char *const kTargets = "<systargets><host>www.muralto.example</host>"
                             "<netfile>http://www.muralto.example/download/muralto.xml</netfile></systargets>";

} // namespace

TEST(DocumentSizeLimit, LargerDocumentsAreRefusedLikeBrokenOnes) {
    TempDir dir;
    struct Case {
        const char *name;
        std::string root;
        std::size_t limit;
        // Each load callback throws when the bytes are refused, so one callback serves both the
        // accepted and the refused check.
        std::function<void(const std::string &bytes)> load;
    };
    const Case cases[] = {
        {"settings file", "muralto", MaxSettingsDocumentSize,
         [&](const std::string &bytes) {
             dir.Write("muralto.xml", bytes);
             // Reading the host back shows that a document at the limit is parsed in full and not
             // merely accepted.
             EXPECT_EQ(LoadSettingsDocument(dir.File("muralto.xml"))->Get_Systargets()->Get_Host(),
                       "www.muralto.example");
         }},
        {"settings reply", "muralto", MaxSettingsDocumentSize,
         [&](const std::string &bytes) { CheckSettingsReply(bytes); }},
        {"language file", "applang", MaxLanguageDocumentSize,
         [&](const std::string &bytes) {
             dir.Write("lang.xml", bytes);
             LoadLanguageDocument(dir.File("lang.xml"));
         }},
    };
    for (const Case &c : cases) {
        // Settings roots need the targets element; the language root just gets a main element.
        const std::string content = c.root == "muralto" ? kTargets : "<main caption=\"x\"/>";
        // The limit is inclusive: exactly the limit loads, and one byte more is refused with the
        // same parse error as a broken document.
        EXPECT_NO_THROW(c.load(DocumentOfSize(c.root, content, c.limit))) << c.name;
        EXPECT_THROW(c.load(DocumentOfSize(c.root, content, c.limit + 1)), platform::EDOMParseError) << c.name;
    }
}

TEST(DocumentSizeLimit, LongListsNoRealFileHoldsAreRefused) {
    // A settings reply with 80,000 empty theme lines (561 KB), and a language
    // file with 80,000 message lines.
    std::string themes;
    for (int i = 0; i < 80000; ++i)
        themes += "<line/>";
    // Each "<line/>" is 7 bytes, so the list alone is 560,000 bytes.
    const std::string reply = "<?xml version=\"1.0\"?><muralto>" + std::string(kTargets) + "<themes><lines>" + themes +
                              "</lines></themes></muralto>";
    EXPECT_THROW(CheckSettingsReply(reply), platform::EDOMParseError);
    TempDir dir;
    dir.Write("lang.xml",
              "<?xml version=\"1.0\"?><applang><main><textlines>" + themes + "</textlines></main></applang>");
    EXPECT_THROW(LoadLanguageDocument(dir.File("lang.xml")), platform::EDOMParseError);
}

TEST(DocumentSizeLimit, RefusedReplyLeavesTheSettingsFile) {
    TempDir dir;
    dir.Write("muralto.xml", "<muralto>" + std::string(kTargets) + "</muralto>");
    const std::string before = dir.Read("muralto.xml");
    // The settings file is compared byte for byte, so a refused reply must leave nothing written.
    EXPECT_THROW(ReplaceSettingsFileWith(DocumentOfSize("muralto", kTargets, MaxSettingsDocumentSize + 1),
                                         dir.File("muralto.xml")),
                 platform::EDOMParseError);
    EXPECT_EQ(dir.Read("muralto.xml"), before);
}

TEST(DocumentSizeLimit, TheLargestRealFilesFitWellWithin) {
    // A settings file with the most themes the console shows, each with a long
    // name, and a language file whose every message line is long.
    std::string themes = "<themes><lines>";
    for (int i = 0; i < 500; ++i)
        themes += "\n    <line>Paisagens e cidades do interior n\u00famero " + std::to_string(i) + "</line>";
    themes += "</lines></themes>";
    const std::string settings = "<?xml version=\"1.0\"?><muralto>" + std::string(kTargets) + themes + "</muralto>";
    // A realistic document must stay under a quarter of the limit, which leaves room for much
    // larger real files.
    EXPECT_LT(settings.size() * 4, MaxSettingsDocumentSize);
    EXPECT_EQ(CheckSettingsReply(settings)->Get_Themes()->Get_Lines()->Count(), 500);

    std::string lines;
    for (int i = 0; i < 88; ++i)
        lines += "\n      <line>" + std::string(400, 'a') + "</line>";
    const std::string language =
        "<?xml version=\"1.0\"?><applang><main><textlines>" + lines + "</textlines></main></applang>";
    EXPECT_LT(language.size() * 4, MaxLanguageDocumentSize);
    TempDir dir;
    dir.Write("lang.xml", language);
    EXPECT_EQ(LoadLanguageDocument(dir.File("lang.xml"))->Get_Main()->Get_Textlines()->Count(), 88);
}
