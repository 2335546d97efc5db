// A job that finds nothing to choose applies nothing: no picture of an earlier
// run is applied again and nothing is recorded.

#include "tests/agent/JobFixture.h"

TEST_F(JobFixture, NothingToChooseAppliesNothing) {
    // A theme and no image set while offline, or a set without a checked
    // line: the current picture is one that loads, but it was not chosen.
    m_host.images.clear();
    m_host.cfg.Theme = "Flores";
    m_host.cfg.CurrentIMG = m_folder.File("blocks.bmp");
    m_host.cfg.CurrentImgPos = 3;
    for (bool online : {false, true}) {
        Connected = online;
        if (online)
            m_host.cfg.Theme.clear(); // online with a theme, the service would be asked
        const TJobResult result = m_job.Run();
        EXPECT_FALSE(result.applied) << online;
        EXPECT_FALSE(result.error) << online;
        EXPECT_TRUE(WallpaperKept()) << online;
        EXPECT_TRUE(m_host.registryWrites.empty()) << online;
        EXPECT_EQ(m_host.cfg.CurrentIMG, m_folder.File("blocks.bmp")) << online;
        EXPECT_EQ(m_host.cfg.CurrentImgPos, 3) << online;
        EXPECT_EQ(m_host.state, stIdle) << online;
    }
}
