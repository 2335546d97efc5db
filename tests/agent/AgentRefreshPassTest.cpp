/*
 * Drives a started agent against a test site whose online flag the test toggles, and counts the
 * site's requests per path. It checks that the settings file and its two pictures are fetched once
 * per online period. It also checks that a reply that is no settings file is fetched again on
 * later passes while the local copy stays.
 */
#include "tests/agent/AgentNetworkFixture.h"

#include <algorithm>

namespace {

class AgentRefreshPassTest : public AgentNetworkFixture {
protected:
    // Counts the recorded requests whose path matches exactly; a path that only shares a prefix
    // does not count.
    long Fetches(const std::string &path) const {
        const auto seen = m_site.Requests();
        return std::count_if(seen.begin(), seen.end(), [&](const auto &r) { return r.path == path; });
    }
};

} // namespace

TEST_F(AgentRefreshPassTest, OneRefreshPerOnlinePeriod) {
    m_site.Serve("/download/muralto.xml", SiteSettings(m_site.HostPort()), "text/xml");
    m_site.Serve("/imagens/minibanner.gif", GifBytes(), "image/gif");
    m_site.Serve("/imagens/download.gif", GifBytes(), "image/gif");
    m_online = true;
    TMainForm &form = StartAgent(4);
    ASSERT_TRUE(PumpUntil([&] { return bool(Refreshed); }));
    ASSERT_TRUE(PumpPasses(*form.ActionManager, 5));
    EXPECT_EQ(Fetches("/download/muralto.xml"), 1);
    EXPECT_EQ(Fetches("/imagens/minibanner.gif"), 1);
    EXPECT_EQ(Fetches("/imagens/download.gif"), 1);
    EXPECT_EQ(Fetches("/imagens/banner.gif"), 0) << "the agent has no big banner";

    // Offline for a while, then a new period: one more refresh.
    m_online = false;
    ASSERT_TRUE(PumpUntil([&] { return !Connected; }));
    ASSERT_TRUE(PumpPasses(*form.ActionManager, 2));
    EXPECT_EQ(Fetches("/download/muralto.xml"), 1);
    m_online = true;
    // The second settings fetch is awaited before Refreshed, so the refresh checked below is the
    // one of the new online period.
    ASSERT_TRUE(PumpUntil([&] { return Fetches("/download/muralto.xml") == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return bool(Refreshed); }));
    ASSERT_TRUE(PumpPasses(*form.ActionManager, 5));
    EXPECT_EQ(Fetches("/download/muralto.xml"), 2);
    EXPECT_EQ(Fetches("/imagens/minibanner.gif"), 2);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(AgentRefreshPassTest, AFailingRefreshIsTriedAgainAtTheNextPass) {
    m_site.Serve("/download/muralto.xml", "<html>erro</html>", "text/html");
    m_online = true;
    StartAgent(4);
    // Three fetches show that the failed refresh was tried again on at least two later passes.
    ASSERT_TRUE(PumpUntil([&] { return Fetches("/download/muralto.xml") >= 3; }));
    EXPECT_FALSE(Refreshed);
    EXPECT_EQ(m_folder.Read("muralto.xml"), SiteSettings(m_site.HostPort())) << "the local file stays";
}
