// A settings reply that loads as XML but holds markup or an entity where the
// programs read a text never replaces "muralto.xml": the console keeps
// starting without an error, and the refresh is tried again later.

#include "tests/console/NetworkFixture.h"

#include "ui_Main.h"

using namespace testing_support;

namespace {

const char *const kRefreshFailed = "Não foi possível atualizar arquivo de configurações!";

std::string Replaced(std::string xml, const std::string &from, const std::string &to) {
    const auto at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        xml.replace(at, from.size(), to);
    return xml;
}

TEST_F(NetworkFixture, AReplyWithMarkupOrAnEntityInAReadValueNeverReplacesTheSettings) {
    ServeSite();
    m_online = true;
    TConsole &c = StartDirect();
    const std::string before = m_folder.Read("muralto.xml");
    const std::string good = SiteSettings(m_site.HostPort());
    const std::string base = "http://" + m_site.HostPort();
    struct Case {
        const char *what;
        std::string body;
    } cases[] = {
        {"markup in the banner's picture", Replaced(good, "<picture>" + base + "/imagens/banner.gif</picture>",
                                                    "<picture>" + base + "/imagens/<b>banner</b>.gif</picture>")},
        {"an entity in the announced version",
         Replaced(Replaced(good, "<muralto>", "<!DOCTYPE muralto [<!ENTITY v \"10\">]>\n<muralto>"),
                  "<version>2.0.3.10</version>", "<version>2.0.3.&v;</version>")},
        {"markup in the home page",
         Replaced(good, "<homeurl>" + base + "/</homeurl>", "<homeurl><a href=\"" + base + "/\">site</a></homeurl>")},
    };
    for (const auto &k : cases) {
        m_site.Serve("/download/muralto.xml", k.body, "text/xml");
        c.NetConnection->Execute();
        EXPECT_EQ(Panel(1), kRefreshFailed) << k.what;
        EXPECT_FALSE(c.NetConnection->Refreshed) << k.what << ": the next pass tries again";
        EXPECT_EQ(m_folder.Read("muralto.xml"), before) << k.what;
        EXPECT_EQ(c.State, stIdle) << k.what;
    }

    // The console starts from the file it kept, without the error box.
    m_console.reset();
    m_dialogs->boxes.clear();
    m_console = std::make_unique<TConsole>();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(BannerFile, m_folder.File("banner.gif"));
}

} // namespace
