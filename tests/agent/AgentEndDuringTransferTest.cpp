#include "tests/agent/AgentNetworkFixture.h"

#include "platform/gui/Application.h"
#include "tests/support/OnceWhen.h"
#include "tests/support/RunLoopUntilEnded.h"

#include <filesystem>
#include <functional>

// Sair from the tray menu while the agent's worker has it waiting for a
// transfer from a server that trickles its reply: the agent ends without a
// box and records nothing.

using namespace platform;

namespace {

class AgentEndDuringTransfer : public AgentNetworkFixture {
protected:
    // The tray menu's Sair, as the user chooses it there.
    static QAction *TraySair(TMainForm &form) {
        for (QAction *action : form.Popup->actions())
            if (action == form.ui->Sair)
                return action;
        return nullptr;
    }
};

} // namespace

TEST_F(AgentEndDuringTransfer, SairFromTheTrayMenuEndsTheAgentWithoutABox) {
    struct Case {
        const char *what;
        const char *slowPath; // the transfer the worker waits in
        std::uint8_t state;   // the agent's state meanwhile
    };
    const Case cases[] = {
        {"the scheduled job's picture download", "/pics/slow.jpg", stJobRunning},
        {"the settings refresh", "/download/muralto.xml", stRefreshing},
    };
    for (const Case &k : cases) {
        m_site.Serve("/download/muralto.xml", SiteSettings(m_site.HostPort()), "text/xml");
        m_site.Serve("/users/accesscount.php", "ok");
        // Ten minutes of trickling bytes.
        m_site.Serve("/pics/slow.jpg", "", "image/jpeg", 404);
        m_site.ServeSlow(k.slowPath, 600, 10, 10000);
        m_folder.Write("muralto.xml", SiteSettings(m_site.HostPort()));
        StoreImageSet("1|" + m_site.Url("/pics/slow.jpg") + "\r\n");
        Store([](TRegistry &r) {
            r.WriteString("cfg_CurrentIMG", "/before.jpg");
            r.WriteInteger("cfg_ConType", 4); // high speed: online by the address seam
            r.WriteInteger("cfg_Action", 4);  // once connected
        });
        m_online = true;
        TMainForm &form = Start();
        QAction *sair = TraySair(form);
        ASSERT_NE(sair, nullptr);

        testing_support::OnceWhen duringTransfer(
            5, [&] { return form.State == k.state && m_site.CountOf(k.slowPath) > 0; },
            [&] {
                m_dialogs->beeps = 0;
                sair->trigger();
            });
        duringTransfer.Start();
        const bool loopEnded = testing_support::RunLoopUntilEnded(60000);
        duringTransfer.Stop();

        EXPECT_TRUE(duringTransfer.Ran()) << k.what;
        EXPECT_TRUE(loopEnded) << k.what << ": the agent's loop did not end";
        EXPECT_TRUE(m_dialogs->boxes.empty())
            << k.what << ": " << (m_dialogs->boxes.empty() ? "" : m_dialogs->boxes.front().text);
        EXPECT_EQ(m_dialogs->beeps, 0) << k.what << ": beeps after Sair";
        EXPECT_FALSE(std::filesystem::exists(m_folder.Folder() + "wallpaper.bmp")) << k.what;
        m_form.reset(); // the worker ends with the window
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Muralto", false));
        EXPECT_EQ(r.ReadString("cfg_CurrentIMG"), "/before.jpg") << k.what << ": nothing recorded";
        EXPECT_FALSE(r.ValueExists("cfg_LastAplly")) << k.what;
        m_dialogs->boxes.clear();
        m_dialogs->beeps = 0;
        Application()->ClearTerminated();
    }
}
