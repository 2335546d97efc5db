// A settings reply replaces "muralto.xml" only when every value that the
// console or the agent reads from it reads as a text: a reply that loads but
// holds markup or an entity where a text belongs would break what reads it.

#include "shared/SettingsReply.h"
#include "shared/xml_def.h"

#include "platform/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::TempDir;

namespace {

// A settings file with every value the programs read; `{name}` marks where a
// case puts its own text of that value.
std::string Reply(const std::string &field = "", const std::string &content = "") {
    auto value = [&](const std::string &name, const std::string &normal) { return name == field ? content : normal; };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE muralto [<!ENTITY site \"www.muralto.example\">]>\n<muralto>\n"
           "<sysdef><appname>Muralto</appname><version>" +
           value("version", "2.0.3.10") +
           "</version></sysdef>\n"
           "<systargets><host>" +
           value("host", "www.muralto.example") + "</host><netfile>" +
           value("netfile", "http://www.muralto.example/download/muralto.xml") + "</netfile><homeurl>" +
           value("homeurl", "http://www.muralto.example/") + "</homeurl><mailto>" +
           value("mailto", "site@muralto.example") + "</mailto><mailprot user=\"u\" pass=\"p\">" +
           value("mailprot", "smtp") + "</mailprot><defaultimage>" +
           value("defaultimage", "http://www.muralto.example/default.jpg") + "</defaultimage><downloadpic>" +
           value("downloadpic", "http://www.muralto.example/imagens/download.gif") + "</downloadpic><installpack>" +
           value("installpack", "http://www.muralto.example/download/") + "</installpack><hint>" +
           value("systargets hint", "Nova vers\u00e3o|Deseja instalar?") + "</hint><extensions>" +
           value("extensions", "jpg;jpeg;bmp;php") +
           "</extensions></systargets>\n"
           "<themes><location>" +
           value("location", "http://www.muralto.example/temas/") + "</location><document>" +
           value("document", "index.php") + "</document><lines><line>Paisagens</line><line>" +
           value("line", "Cidades") +
           "</line></lines></themes>\n"
           "<banner><url>" +
           value("banner url", "http://www.muralto.example/") + "</url><picture>" +
           value("banner picture", "http://www.muralto.example/imagens/banner.gif") + "</picture><hint>" +
           value("banner hint", "Visite o site") +
           "</hint></banner>\n"
           "<minibanner><url>" +
           value("minibanner url", "http://www.muralto.example/") + "</url><picture>" +
           value("minibanner picture", "http://www.muralto.example/imagens/minibanner.gif") + "</picture><hint>" +
           value("minibanner hint", "Mini") + "</hint></minibanner>\n</muralto>\n";
}

struct Case {
    const char *field;
    const char *content;
};

// Each value that either program reads, once with markup, an entity of the
// document, a comment or a processing instruction where its text belongs.
const Case kHostile[] = {
    {"banner picture", "http://www.muralto.example/<b>banner</b>.gif"},
    {"version", "2.0.&site;"},
    {"homeurl", "<a href=\"http://www.muralto.example/\">site</a>"},
    {"host", "www.<i>muralto</i>.example"},
    {"netfile", "http://&site;/download/muralto.xml"},
    {"mailto", "site@<x/>muralto.example"},
    {"mailprot", "smtp<!-- mail -->"},
    {"defaultimage", "http://www.muralto.example/<?pic?>default.jpg"},
    {"downloadpic", "<img/>"},
    {"installpack", "&site;"},
    {"systargets hint", "Nova<br/>vers\u00e3o"},
    {"extensions", "jpg;<b>bmp</b>"},
    {"location", "http://&site;/temas/"},
    {"document", "index<?php?>.php"},
    {"line", "<b>Cidades</b>"},
    {"banner url", "http://<i/>www.muralto.example/"},
    {"banner hint", "Visite <b>o</b> site"},
    {"minibanner url", "&site;"},
    {"minibanner picture", "<picture>mini.gif</picture>"},
    {"minibanner hint", "Mini<!---->"},
};

TEST(SettingsReplyValues, AReplyWithAValueTheProgramsCannotReadLeavesTheOldFile) {
    TempDir dir;
    const std::string old = Reply();
    ASSERT_NO_THROW(CheckSettingsReply(old));
    for (const Case &c : kHostile) {
        dir.Write("muralto.xml", old);
        const std::string reply = Reply(c.field, c.content);
        // It is a well-formed settings file all the same.
        ASSERT_NO_THROW(LoadSettingsXML(reply)) << c.field;
        EXPECT_THROW(ReplaceSettingsFileWith(reply, dir.File("muralto.xml")), platform::EDOMParseError) << c.field;
        EXPECT_EQ(dir.Read("muralto.xml"), old) << c.field;
    }
}

TEST(SettingsReplyValues, ValuesThatReadAsTextReplaceTheFile) {
    TempDir dir;
    const Case readable[] = {
        {"systargets hint", "Tom &amp; Jerry &#233; &lt;b&gt;"},             // references the parser turns into text
        {"defaultimage", "<![CDATA[http://www.muralto.example/?a=1&b=2]]>"}, // CDATA reads as its text
        {"version", ""},                                                     // empty values read as empty texts
        {"banner picture", ""},
        {"line", ""},
    };
    for (const Case &c : readable) {
        dir.Write("muralto.xml", "<muralto/>");
        const std::string reply = Reply(c.field, c.content);
        EXPECT_NO_THROW(ReplaceSettingsFileWith(reply, dir.File("muralto.xml"))) << c.field;
        EXPECT_EQ(dir.Read("muralto.xml"), reply) << c.field;
    }
    // Values a reply does not hold at all read as empty texts.
    const std::string bare =
        "<muralto><systargets><host>www.muralto.example</host>"
        "<netfile>http://www.muralto.example/download/muralto.xml</netfile></systargets></muralto>";
    EXPECT_NO_THROW(ReplaceSettingsFileWith(bare, dir.File("muralto.xml")));
    EXPECT_EQ(dir.Read("muralto.xml"), bare);
}

} // namespace
