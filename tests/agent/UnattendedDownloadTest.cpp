#include "tests/agent/AgentNetworkFixture.h"

#include "tests/support/Pictures.h"

#include "platform/net/IdHTTP.h"
#include "shared/UnattendedTransfer.h"

// A scheduled change whose picture comes too slowly, or for too long, from a
// real server on 127.0.0.1: the download ends as a network failure, and the
// recovery applies a local entry as after any network failure.
class UnattendedDownloadTest : public AgentNetworkFixture {
protected:
    void TearDown() override {
        SetUnattendedPictureLimitsForTesting(std::nullopt);
        Connected = false;
        AgentNetworkFixture::TearDown();
    }
};

TEST_F(UnattendedDownloadTest, ASlowScheduledDownloadFailsAndALocalEntryStandsIn) {
    struct Case {
        const char *what;
        std::size_t size, chunk;
        int pauseMs;
        TPictureDownloadLimits limits;
    };
    const Case cases[] = {
        // One byte every 0.4 s, for hours: below 1 KB/s for a second.
        {"a trickle", 100000, 1, 400, {1024, 1, 600000}},
        // About 40 KB/s, steadily, for more than a minute: over 1.5 s in all.
        {"steady but too long", 4000000, 4096, 100, {1024, 60, 1500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_site.ServeSlow("/slow.jpg", c.size, c.chunk, c.pauseMs);
        SetUnattendedPictureLimitsForTesting(c.limits);
        const std::string local = m_folder.File("blocks.bmp");
        testing_support::SolidBlocks(64, 48, 2, 2).SaveToFile(local);
        m_folder.Write("muralto.xml", SiteSettings(m_site.HostPort()));
        StoreImageSet("1|" + m_site.Url("/slow.jpg") + "\n1|" + local + "\n");
        Store([](platform::TRegistry &r) { r.WriteInteger("cfg_Action", 1); }); // daily
        TMainForm &form = Start();
        form.ActionManager.reset(); // the test runs the schedule step itself
        form.HTTPc.SetHost("127.0.0.1");
        form.HTTPc.SetPort(m_site.Port());
        form.Cfg.LastAplly = 0.0; // due
        form.Cfg.CurrentIMG = local;
        Connected = true;
        m_site.ClearRequests();

        form.RunSchedule();

        EXPECT_EQ(m_site.CountOf("/slow.jpg"), 1);
        EXPECT_EQ(form.Cfg.CurrentIMG, local) << "the recovery applied the local entry";
        EXPECT_FALSE(Connected) << "as after any network failure";
        EXPECT_GT(form.Cfg.LastAplly, 0.0);
        EXPECT_EQ(form.State, stIdle);
        // The limits were the scheduled change's only: the client's own are back.
        EXPECT_EQ(form.HTTPc.TransferTimeLimit(), 0);
        EXPECT_EQ(form.HTTPc.LowSpeedLimit(), 0);
        m_form.reset();
    }
}
