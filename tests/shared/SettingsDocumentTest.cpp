#include "shared/xml_def.h"

#include "platform/Exceptions.h"
#include "tests/support/Numbered.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using testing_support::Numbered;
using testing_support::TempDir;

namespace {

const char *kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<muralto>
  <sysdef><appname>Muralto</appname><version>2.0.3.10</version></sysdef>
  <systargets>
    <host>www.muralto.example</host>
    <netfile>http://www.muralto.example/download/muralto.xml</netfile>
    <mailprot user="u" pass="p">smtp</mailprot>
    <extensions>jpg;bmp</extensions>
  </systargets>
  <themes>
    <location>http://www.muralto.example/temas/</location>
    <document>index.php</document>
    <lines>
      <line>Paisagens</line>
      <line>A &amp; B</line>
      <line>Água Viva</line>
    </lines>
  </themes>
</muralto>
)";

// A settings file with `systargets` replaced by the given markup.
std::string WithSystargets(const std::string &systargets) {
    return "<?xml version=\"1.0\"?><muralto>" + systargets + "</muralto>";
}

class SettingsDocument : public ::testing::Test {
protected:
    std::shared_ptr<IXMLMuraltoType> Load(const std::string &text) {
        m_dir.Write("muralto.xml", text);
        return LoadSettingsDocument(m_dir.File("muralto.xml"));
    }
    std::string OnDisk() const { return m_dir.Read("muralto.xml"); }
    std::string File() const { return m_dir.File("muralto.xml"); }

    TempDir m_dir;
};

template <class E>
std::string MessageOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const E &e) {
        return e.what();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

} // namespace

TEST_F(SettingsDocument, ReadsTextsAttributesAndTheNodeTextOfMailprot) {
    auto root = Load(kSettings);
    auto targets = root->Get_Systargets();
    EXPECT_EQ(targets->Get_Host(), "www.muralto.example");
    EXPECT_EQ(targets->Get_Netfile(), "http://www.muralto.example/download/muralto.xml");
    EXPECT_EQ(targets->Get_Extensions(), "jpg;bmp");
    EXPECT_EQ(targets->Get_Mailprot()->Text(), "smtp");
    EXPECT_EQ(targets->Get_Mailprot()->Get_User(), "u");
    EXPECT_EQ(targets->Get_Mailprot()->Get_Pass(), "p");
    EXPECT_EQ(root->Get_Sysdef()->Get_Version(), "2.0.3.10");
    EXPECT_EQ(root->Get_Themes()->Get_Document(), "index.php");
}

TEST_F(SettingsDocument, MissingElementReadsEmptyAndIsAppendedLastAndSaved) {
    auto root = Load(kSettings);
    auto targets = root->Get_Systargets();
    EXPECT_EQ(targets->Get_Defaultimage(), "");
    // The created element is the last child of systargets.
    const std::string markup = targets->XML();
    EXPECT_NE(markup.find("<extensions>jpg;bmp</extensions>\n\t<defaultimage></defaultimage>\n</systargets>"),
              std::string::npos)
        << markup;
    // Only a save writes it; then it is in the file and reads back empty.
    EXPECT_EQ(OnDisk().find("defaultimage"), std::string::npos);
    root->OwnerDocument()->SaveToFile(File());
    EXPECT_NE(OnDisk().find("defaultimage"), std::string::npos);
    auto again = LoadSettingsDocument(File());
    EXPECT_EQ(again->Get_Systargets()->Get_Defaultimage(), "");
    EXPECT_EQ(again->Get_Systargets()->Get_Host(), "www.muralto.example");
    EXPECT_EQ(again->Get_Themes()->Get_Lines()->Item(2)->Text(), "Água Viva");
}

TEST_F(SettingsDocument, MissingAttributeAndMissingGroupAreCreatedEmpty) {
    auto root = Load(WithSystargets("<systargets><mailprot>smtp</mailprot></systargets>"));
    EXPECT_EQ(root->Get_Systargets()->Get_Mailprot()->Get_User(), "");
    EXPECT_TRUE(root->Get_Systargets()->Get_Mailprot()->HasAttribute("user"));
    EXPECT_FALSE(root->Get_Systargets()->Get_Mailprot()->HasAttribute("pass"));
    // A whole missing group: created with the element below it.
    EXPECT_EQ(root->Get_Banner()->Get_Picture(), "");
    EXPECT_EQ(root->Get_Themes()->Get_Lines()->Count(), 0);
    EXPECT_NE(root->XML().find("<banner>\n\t\t<picture></picture>\n\t</banner>"), std::string::npos) << root->XML();
}

TEST_F(SettingsDocument, TheBindingRuleCases) {
    struct Case {
        const char *name;
        const char *systargets;
        const char *host;
    };
    const Case cases[] = {
        {"other order", "<systargets><extensions>x</extensions><mailto>m</mailto><host>h</host></systargets>", "h"},
        {"two hosts: the first counts", "<systargets><host>first</host><host>second</host></systargets>", "first"},
        {"Host is another name", "<systargets><Host>upper</Host></systargets>", ""},
        {"empty element", "<systargets><host/></systargets>", ""},
        {"entity in the text", "<systargets><host>a&amp;b&#x41;</host></systargets>", "a&bA"},
        {"CDATA is text", "<systargets><host><![CDATA[<h>]]></host></systargets>", "<h>"},
        {"blanks between elements", "<systargets>\n  <host>h</host>\n</systargets>", "h"},
        {"prefixed name is another name", "<systargets xmlns:x=\"urn:x\"><x:host>p</x:host></systargets>", ""},
    };
    for (const auto &c : cases) {
        auto root = Load(WithSystargets(c.systargets));
        EXPECT_EQ(root->Get_Systargets()->Get_Host(), c.host) << c.name;
    }
    // The upper-case element stays; a new host is appended after it.
    auto root = Load(WithSystargets("<systargets><Host>upper</Host></systargets>"));
    root->Get_Systargets()->Get_Host();
    EXPECT_NE(root->XML().find("<Host>upper</Host>\n\t\t<host></host>"), std::string::npos) << root->XML();
}

TEST_F(SettingsDocument, ElementWithoutASingleTextNodeFails) {
    const char *contents[] = {
        "<host><b>x</b></host>",   // a child element
        "<host>a<b/>c</host>",     // several nodes
        "<host><!-- c --></host>", // one node that is not text
        "<host>a<!-- c -->b</host>",
    };
    for (const char *host : contents) {
        auto root = Load(WithSystargets(std::string("<systargets>") + host + "</systargets>"));
        EXPECT_EQ(MessageOf<platform::EXMLDocError>([&] { root->Get_Systargets()->Get_Host(); }),
                  "Element does not contain a single text node")
            << host;
        EXPECT_EQ(MessageOf<platform::EXMLDocError>([&] { root->Get_Systargets()->Set_Host("x"); }),
                  "Element does not contain a single text node")
            << host;
    }
}

TEST_F(SettingsDocument, SetterWritesTextAsItStands) {
    auto root = Load(kSettings);
    root->Get_Sysdef()->Set_Version("2.0.4.0 <&> \"v\"");
    root->Get_Sysdef()->Set_Date("15/01/2024"); // a missing element
    root->OwnerDocument()->SaveToFile(File());
    auto again = LoadSettingsDocument(File());
    EXPECT_EQ(again->Get_Sysdef()->Get_Version(), "2.0.4.0 <&> \"v\"");
    EXPECT_EQ(again->Get_Sysdef()->Get_Date(), "15/01/2024");
    EXPECT_EQ(again->Get_Sysdef()->Get_Appname(), "Muralto");
    // An attribute value with markup characters round-trips too.
    again->Get_Systargets()->Get_Mailprot()->Set_Pass("a\"<b>&");
    again->OwnerDocument()->SaveToFile(File());
    EXPECT_EQ(LoadSettingsDocument(File())->Get_Systargets()->Get_Mailprot()->Get_Pass(), "a\"<b>&");
}

TEST_F(SettingsDocument, SetterTakesBytesThatAreNotUtf8AsWindows1252) {
    auto root = Load(kSettings);
    root->Get_Sysdef()->Set_Version("Vers\xE3o 2.0 \x80");
    root->Get_Systargets()->Get_Mailprot()->Set_User("Jo\xE3o");
    root->OwnerDocument()->SaveToFile(File());
    auto again = LoadSettingsDocument(File());
    EXPECT_EQ(again->Get_Sysdef()->Get_Version(), "Vers\u00e3o 2.0 \u20ac");
    EXPECT_EQ(again->Get_Systargets()->Get_Mailprot()->Get_User(), "Jo\u00e3o");
}

TEST_F(SettingsDocument, ListCountsLineItemsOnlyAndChecksBounds) {
    auto root = Load(WithSystargets("<themes><lines><line>A</line><other>x</other><!-- c -->"
                                    "<line>B</line><Line>no</Line><line>C</line></lines></themes>"));
    auto lines = root->Get_Themes()->Get_Lines();
    EXPECT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Item(0)->Text(), "A");
    EXPECT_EQ(lines->Item(1)->Text(), "B");
    EXPECT_EQ(lines->Item(2)->Text(), "C");
    EXPECT_EQ(MessageOf<platform::EListError>([&] { lines->Item(3); }), "List index out of bounds (3)");
    EXPECT_EQ(MessageOf<platform::EListError>([&] { lines->Item(-1); }), "List index out of bounds (-1)");
}

TEST_F(SettingsDocument, MarkupOfLinesHasOneTabIndentedLinePerTheme) {
    auto root = Load(kSettings);
    EXPECT_EQ(root->Get_Themes()->Get_Lines()->XML(),
              "<lines>\n\t<line>Paisagens</line>\n\t<line>A &amp; B</line>\n\t<line>Água Viva</line>\n</lines>");
    auto empty = Load(WithSystargets("<themes><lines/></themes>"));
    EXPECT_EQ(empty->Get_Themes()->Get_Lines()->XML(), "<lines/>");
}

TEST_F(SettingsDocument, FailedLoads) {
    // A root of another name.
    EXPECT_EQ(MessageOf<platform::EIntfCastError>([&] { Load("<applang><main/></applang>"); }),
              "Interface not supported");
    EXPECT_EQ(MessageOf<platform::EIntfCastError>([&] { Load("<Muralto/>"); }), "Interface not supported");
    // Not well-formed: the parser's reason, with its line.
    const std::string reason = MessageOf<platform::EDOMParseError>([&] { Load("<muralto>\n<host>x</muralto>"); });
    EXPECT_NE(reason.find("mismatch"), std::string::npos) << reason;
    EXPECT_NE(reason.find("line 2"), std::string::npos) << reason;
    EXPECT_FALSE(MessageOf<platform::EDOMParseError>([&] { Load(""); }).empty());
    EXPECT_FALSE(MessageOf<platform::EDOMParseError>([&] {
                     Load("<?xml version=\"1.0\" encoding=\"no-such\"?><muralto/>");
                 }).empty());
    // A missing file names the file.
    const std::string missing = m_dir.File("nothing.xml");
    EXPECT_NE(MessageOf<platform::EDOMParseError>([&] { LoadSettingsDocument(missing); }).find("nothing.xml"),
              std::string::npos);
}

TEST_F(SettingsDocument, NoExternalEntityIsRead) {
    m_dir.Write("secret.txt", "secret");
    auto root = Load("<?xml version=\"1.0\"?><!DOCTYPE muralto [<!ENTITY s SYSTEM \"" + m_dir.File("secret.txt") +
                     "\">]><muralto><systargets><host>&s;</host></systargets></muralto>");
    std::string host;
    try {
        host = root->Get_Systargets()->Get_Host();
    } catch (const platform::EXMLDocError &) {
    }
    EXPECT_EQ(host.find("secret"), std::string::npos);
    EXPECT_EQ(root->XML().find("secret"), std::string::npos);
}

TEST_F(SettingsDocument, NodesKeepTheDocumentAlive) {
    std::shared_ptr<IXMLLinesType> lines;
    std::shared_ptr<IXMLSystargetsType> targets;
    {
        auto root = Load(kSettings);
        lines = root->Get_Themes()->Get_Lines();
        targets = root->Get_Systargets();
    }
    EXPECT_EQ(lines->Item(1)->Text(), "A & B");
    EXPECT_EQ(targets->Get_Host(), "www.muralto.example");
    EXPECT_EQ(targets->OwnerDocument()->FileName(), File());
}

TEST_F(SettingsDocument, ChildrenAreBoundToTheirRegisteredClasses) {
    auto root = Load(kSettings);
    EXPECT_NE(std::dynamic_pointer_cast<TXMLSystargetsType>(root->ChildNode("systargets")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TXMLLinesType>(root->Get_Themes()->ChildNode("lines")), nullptr);
    // A name no class is registered for under that parent is a plain node.
    EXPECT_EQ(std::dynamic_pointer_cast<TXMLLinesType>(root->ChildNode("lines")), nullptr);
    EXPECT_EQ(root->Get_Themes()->Get_Lines()->Item(0)->NodeName(), "line");
}

TEST(DefaultSettingsFile, LoadsAndReadsBack) {
    const char *fixtures = std::getenv("MURALTO_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    auto root = LoadSettingsDocument(std::string(fixtures) + "/../../data/muralto.xml");
    const std::string before = root->XML();
    auto targets = root->Get_Systargets();
    EXPECT_EQ(targets->Get_Host(), "www.muralto.example");
    EXPECT_EQ(targets->Get_Netfile(), "http://www.muralto.example/download/muralto.xml");
    EXPECT_EQ(targets->Get_Homeurl(), "http://www.muralto.example/");
    EXPECT_EQ(targets->Get_Extensions(), "jpg;jpeg;bmp;php");
    EXPECT_EQ(targets->Get_Mailprot()->Text(), "smtp");
    EXPECT_NE(targets->Get_Mailto().find("@muralto.example"), std::string::npos);
    for (const std::string &address :
         {targets->Get_Defaultimage(), targets->Get_Downloadpic(), targets->Get_Installpack(),
          root->Get_Banner()->Get_Url(), root->Get_Banner()->Get_Picture(), root->Get_Minibanner()->Get_Url(),
          root->Get_Minibanner()->Get_Picture(), root->Get_Themes()->Get_Location()})
        EXPECT_EQ(address.rfind("http://www.muralto.example/", 0), 0u) << address;
    EXPECT_FALSE(targets->Get_Hint().empty());
    EXPECT_FALSE(root->Get_Banner()->Get_Hint().empty());
    EXPECT_FALSE(root->Get_Minibanner()->Get_Hint().empty());
    EXPECT_EQ(root->Get_Sysdef()->Get_Version(), "2.0.3.10");
    EXPECT_FALSE(root->Get_Themes()->Get_Document().empty());
    auto lines = root->Get_Themes()->Get_Lines();
    ASSERT_GE(lines->Count(), 3);
    // The markup splits into exactly one tab-indented line per theme.
    const std::string markup = lines->XML();
    int tabbed = 0;
    for (std::size_t at = markup.find("\n\t<line>"); at != std::string::npos; at = markup.find("\n\t<line>", at + 1))
        ++tabbed;
    EXPECT_EQ(tabbed, lines->Count());
    for (int i = 0; i < lines->Count(); ++i)
        EXPECT_FALSE(lines->Item(i)->Text().empty());
    // Every element and attribute of the format is present: reading them all created nothing.
    auto sysdef = root->Get_Sysdef();
    for (const std::string &text :
         {sysdef->Get_Appname(), sysdef->Get_Date(), sysdef->Get_Copyright(), targets->Get_Scriptext()})
        EXPECT_FALSE(text.empty());
    targets->Get_Mailprot()->Get_User();
    targets->Get_Mailprot()->Get_Pass();
    EXPECT_EQ(root->XML(), before);
}

namespace {

// A settings document whose theme list holds n items "T0", "T1", ... with a
// comment and an element of another name among them; loaded without the size
// limit of settings files, so that the list can be long.
std::shared_ptr<IXMLMuraltoType> WithThemeItems(int n) {
    std::string xml = "<muralto><themes><lines>";
    for (int i = 0; i < n; ++i) {
        xml += "<line>T" + std::to_string(i) + "</line>";
        if (i % 1000 == 0)
            xml += "<!-- c --><other>x</other>";
    }
    xml += "</lines></themes></muralto>";
    return platform::TXMLDocument::LoadFromXML(xml)->GetDocBinding<TXMLMuraltoType>("muralto");
}

} // namespace

TEST(LongList, EveryItemReadWithItsCountThroughFreshNodes) {
    // Read as callers read a list: the count asked again before each item,
    // and the list reached afresh from the root each time.
    constexpr int n = 100000;
    auto root = WithThemeItems(n);
    int read = 0;
    for (int i = 0; i < root->Get_Themes()->Get_Lines()->Count(); ++i) {
        ASSERT_EQ(root->Get_Themes()->Get_Lines()->Item(i)->Text(), Numbered("T", i));
        ++read;
    }
    EXPECT_EQ(read, n);
    // From the end backwards as well.
    auto lines = root->Get_Themes()->Get_Lines();
    for (int i = n - 1; i >= 0; i -= 7)
        ASSERT_EQ(lines->Item(i)->Text(), Numbered("T", i));
    EXPECT_EQ(MessageOf<platform::EListError>([&] { lines->Item(n); }),
              "List index out of bounds (" + std::to_string(n) + ")");
}

TEST(LongList, ItemsAddedAtAnyPointOfReadingJoinTheList) {
    struct Case {
        const char *name;
        std::function<void(IXMLLinesType &)> readFirst;
    };
    const Case cases[] = {
        {"nothing read", [](IXMLLinesType &) {}},
        {"first item read", [](IXMLLinesType &l) { l.Item(0); }},
        {"all counted", [](IXMLLinesType &l) { l.Count(); }},
        {"past the end", [](IXMLLinesType &l) { EXPECT_THROW(l.Item(5), platform::EListError); }},
    };
    for (const Case &c : cases) {
        auto root = WithThemeItems(3);
        auto lines = root->Get_Themes()->Get_Lines();
        c.readFirst(*lines);
        lines->Add()->SetText("added");
        lines->ChildNode("other2"); // a child of another name is no item
        EXPECT_EQ(lines->Count(), 4) << c.name;
        EXPECT_EQ(lines->Item(3)->Text(), "added") << c.name;
        EXPECT_EQ(lines->Item(2)->Text(), "T2") << c.name;
        // Another node object of the same list sees the same items.
        EXPECT_EQ(root->Get_Themes()->Get_Lines()->Count(), 4) << c.name;
        EXPECT_EQ(root->Get_Themes()->Get_Lines()->Item(3)->Text(), "added") << c.name;
        EXPECT_EQ(platform::ItemTexts(*lines, 10), (std::vector<std::string>{"T0", "T1", "T2", "added"})) << c.name;
        EXPECT_EQ(platform::ItemTexts(*lines, 2), (std::vector<std::string>{"T0", "T1"})) << c.name;
    }
}

TEST(LongList, ListCreatedByAReadTakesItsItems) {
    // A list that the file lacks is appended empty by the first read.
    auto root = LoadSettingsXML("<muralto/>");
    auto lines = root->Get_Themes()->Get_Lines();
    EXPECT_EQ(lines->Count(), 0);
    lines->Add()->SetText("A");
    lines->Add()->SetText("B");
    EXPECT_EQ(platform::ItemTexts(*root->Get_Themes()->Get_Lines(), 5), (std::vector<std::string>{"A", "B"}));
}
