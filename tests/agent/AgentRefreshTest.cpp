/*
 * Calls the agent form's RefreshSettings directly against a local test HTTP server. StartWith
 * first writes a local settings file, switches the agent on with a theme, stops its action manager
 * and points its HTTP client at the server, so only the test's own calls reach the site. Each test
 * then checks the settings file on disk, the downloaded pictures, the form's State and status
 * panel, the boxes and beeps the fixture's dialogs recorded, and the programs m_opener caught.
 * Connected and Refreshed are flags shared between the form and the tests, and TearDown resets
 * them.
 */
#include "tests/agent/AgentTestBase.h"

#include "ui_MainService.h"

#include "tests/support/FakeToolRunner.h"
#include "tests/support/NetworkSupport.h"
#include "tests/support/TestHttpServer.h"

#include "platform/Dialogs.h"
#include "platform/gui/Application.h"
#include "platform/gui/QtDialogs.h"
#include "shared/Unt_Progress.h"
#include "shared/xml_def.h"

#include <QMessageBox>
#include <QTimer>

#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace platform;
using testing_support::TestHttpServer;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The site's settings file with the agent's offer fields.
std::string AgentSiteSettings(const std::string &host, const std::string &version, const SiteNames &names = {},
                              const std::string &installpack = "", const std::string &defaultImage = "") {
    // Each edit below changes only the first occurrence of its text and does nothing when the text
    // is absent, so the result depends on SiteSettings producing exactly these lines.
    std::string xml = SiteSettings(host, names);
    const auto replace = [&](const std::string &from, const std::string &to) {
        const auto at = xml.find(from);
        if (at != std::string::npos)
            xml.replace(at, from.size(), to);
    };
    replace("<version>2.0.3.10</version>", "<version>" + version + "</version>");
    // The hint, install pack and default image go just before the closing systargets tag; the
    // hint's '|' splits the offer text, which OfferByAnnouncedVersion expects back with a carriage
    // return in its place.
    replace("  </systargets>", "    <hint>Nova versão|Baixar agora?</hint>\n    <installpack>" + installpack +
                                   "</installpack>\n    <defaultimage>" + defaultImage +
                                   "</defaultimage>\n  </systargets>");
    return xml;
}

class AgentRefreshTest : public AgentTestBase {
protected:
    void SetUp() override {
        AgentTestBase::SetUp();
        // Both pictures that the base settings name are served in every test; a test that wants a
        // bad picture serves a new body over the same path.
        m_site.Serve("/imagens/minibanner.gif", GifBytes(), "image/gif");
        m_site.Serve("/imagens/download.gif", GifBytes(), "image/gif");
    }
    void TearDown() override {
        // Reset here so that no test starts with the values the last one left.
        Connected = false;
        Refreshed = false;
        AgentTestBase::TearDown();
    }
    std::string Folder() { return m_folder.Folder(); }
    std::string Settings() { return ReadFile(Folder() + "muralto.xml"); }
    void WriteLocalSettings(const std::string &xml) { std::ofstream(Folder() + "muralto.xml", std::ios::trunc) << xml; }
    // A switched-on agent with a theme and the local settings given.
    TMainForm &StartWith(const std::string &localSettings) {
        WriteLocalSettings(localSettings);
        Store([](TRegistry &r) {
            r.WriteBool("cfg_Activate", true);
            r.WriteString("cfg_theme", "Natureza");
        });
        TMainForm &form = Start();
        // With the action manager stopped, only the test's RefreshSettings calls make requests,
        // which is what the request counts rely on.
        form.ActionManager->Terminate();
        // The client as the connection set-up leaves it for a direct line.
        form.HTTPc.SetHost("127.0.0.1");
        form.HTTPc.SetPort(m_site.Port());
        // Marks the line as up; tests set Connected to false afterwards to take the offline path.
        Connected = true;
        return form;
    }

    // Serves whatever body was last registered for a path and records each request it gets.
    TestHttpServer m_site;
    // Catches the programs the agent would start; each entry of spawns holds one call's arguments,
    // the last one being the opened address.
    testing_support::ScopedToolRunner m_opener;
};

} // namespace

TEST_F(AgentRefreshTest, RefreshReplacesTheSettingsAndFetchesThePictures) {
    const std::string served = AgentSiteSettings(m_site.HostPort(), "2.0.3.10");
    m_site.Serve("/download/muralto.xml", served, "text/xml");
    TMainForm &form =
        StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10", SiteNames{.minibanner = "", .downloadpic = ""}));
    form.RefreshSettings();
    EXPECT_EQ(Settings(), served);
    EXPECT_EQ(ReadFile(Folder() + "minibanner.gif"), GifBytes());
    EXPECT_EQ(ReadFile(Folder() + "download.gif"), GifBytes());
    EXPECT_EQ(MiniBannerFile, Folder() + "minibanner.gif");
    EXPECT_TRUE(Refreshed);
    EXPECT_EQ(form.State, stIdle);
    EXPECT_EQ(form.ConStatus->PanelText(1), " Setup concluido.");
    EXPECT_EQ(form.ui->Image->toolTip().toStdString().find("Mini") != std::string::npos, true);
    EXPECT_EQ(form.ui->Image->size(), QSize(1, 1)) << "the downloaded banner is shown at its size";
    EXPECT_EQ(m_dialogs->beeps, 0);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(AgentRefreshTest, OfflineRefreshOnlyReloadsTheLocalFile) {
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
    Connected = false;
    form.RefreshSettings();
    // Offline, the panel keeps the refresh's opening text instead of " Setup concluido.", and no
    // request reaches the site.
    EXPECT_EQ(form.ConStatus->PanelText(1), "Atualizando configurações, aguarde...");
    EXPECT_TRUE(m_site.Requests().empty());
    EXPECT_EQ(form.State, stIdle);
}

TEST_F(AgentRefreshTest, BusyRefreshChangesNothing) {
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
    // A running job makes the call refuse; the state is set back so that TearDown finds an idle
    // form.
    form.State = stJobRunning;
    form.RefreshSettings();
    EXPECT_EQ(form.ConStatus->PanelText(1), "Ocupado!");
    EXPECT_TRUE(m_site.Requests().empty());
    form.State = stIdle;
}

TEST_F(AgentRefreshTest, ABadReplyNeverReplacesTheSettingsFile) {
    struct Case {
        const char *name;
        std::string body;
    };
    const std::string good = AgentSiteSettings(m_site.HostPort(), "2.0.3.10");
    // A page that is not the settings file, a reply cut in half, and plain text: each must fail
    // and leave the local file untouched.
    const Case cases[] = {
        {"html page", "<html><body>Erro 500</body></html>"},
        {"cut reply", good.substr(0, good.size() / 2)},
        {"not xml", "muralto=1\nversion=2\n"},
    };
    TMainForm &form = StartWith(good);
    for (const Case &c : cases) {
        m_site.Serve("/download/muralto.xml", c.body, "text/xml");
        // Set beforehand, so the check below proves the failure cleared it.
        Refreshed = true;
        form.RefreshSettings();
        EXPECT_EQ(Settings(), good) << c.name;
        EXPECT_FALSE(Refreshed) << c.name << ": the next pass tries again";
        EXPECT_EQ(form.State, stIdle) << c.name;
        // The local file names pictures too, yet none is fetched after a failed reply.
        EXPECT_FALSE(std::filesystem::exists(Folder() + "download.gif")) << c.name << ": no picture after a failure";
    }
    // The next pass, with a good reply, succeeds.
    m_site.Serve("/download/muralto.xml", good, "text/xml");
    form.RefreshSettings();
    EXPECT_TRUE(Refreshed);
}

TEST_F(AgentRefreshTest, HostileNamesWriteAndDeleteNothingOfTheAgents) {
    for (const char *own : {"Trayvo", "langEN.xml", "set.mrl"})
        std::ofstream(Folder() + own) << "own";
    // The earlier settings named an own file as the mini banner: it is never
    // taken for the old banner and deleted.
    SiteNames earlier;
    earlier.minibanner = "/x/langEN.xml";
    SiteNames hostile;
    // The new names point at the settings file itself and at an agent file; they are refused, so
    // nothing is fetched to those paths.
    hostile.minibanner = "/x/muralto.xml";
    hostile.downloadpic = "/x/Trayvo";
    const std::string served = AgentSiteSettings(m_site.HostPort(), "2.0.3.10", hostile, "", "/etc/passwd");
    m_site.Serve("/download/muralto.xml", served, "text/xml");
    m_site.Serve("/x/muralto.xml", "overwritten", "image/gif");
    m_site.Serve("/x/Trayvo", "overwritten", "image/gif");
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10", earlier));
    form.RefreshSettings();
    // The settings file equals the served bytes, so the mini banner named after it was not written
    // over it.
    EXPECT_EQ(Settings(), served);
    for (const char *own : {"Trayvo", "langEN.xml", "set.mrl"})
        EXPECT_EQ(ReadFile(Folder() + own), "own") << own;
    EXPECT_EQ(DefaultImage, "/etc/passwd") << "a local path is kept: the job reads it only as a picture file";
    for (const auto &request : m_site.Requests())
        EXPECT_TRUE(request.path != "/x/muralto.xml" && request.path != "/x/Trayvo") << "refused names are not fetched";
}

TEST_F(AgentRefreshTest, DefaultPictureIsKeptAsTheFileGivesIt) {
    const std::string addresses[] = {"http://www.muralto.example/padrao.jpg", "www.muralto.example/padrao.jpg",
                                     "/home/ana/Imagens/padrao.jpg", "C:\\Imagens\\padrao.bmp", ""};
    for (const std::string &address : addresses) {
        SCOPED_TRACE(address);
        // StartWith loads the local file, so DefaultImage already holds the address before any
        // refresh.
        TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10", {}, "", address));
        EXPECT_EQ(DefaultImage, address) << "at start";
        WriteLocalSettings(AgentSiteSettings(m_site.HostPort(), "2.0.3.10", {}, "", address));
        // A stale value proves that the offline refresh read the file again instead of keeping the
        // old value.
        DefaultImage = "stale";
        Connected = false;
        form.RefreshSettings(); // offline: the local file is read again
        EXPECT_EQ(DefaultImage, address) << "after a refresh";
        // Dropping the form lets the next StartWith build a new one.
        m_form.reset();
    }
}

TEST_F(AgentRefreshTest, RenamedMiniBannerDeletesTheOldFile) {
    SiteNames earlier;
    earlier.minibanner = "/imagens/antigo.gif";
    std::ofstream(Folder() + "antigo.gif") << "old";
    m_site.Serve("/download/muralto.xml", AgentSiteSettings(m_site.HostPort(), "2.0.3.10"), "text/xml");
    // The earlier settings name antigo.gif and the served ones minibanner.gif, so the changed name
    // makes the refresh delete the old picture's file.
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10", earlier));
    form.RefreshSettings();
    EXPECT_FALSE(std::filesystem::exists(Folder() + "antigo.gif"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "minibanner.gif"));
}

TEST_F(AgentRefreshTest, AMiniBannerThatIsNoPictureBeepsAndTheOfferStillComes) {
    m_site.Serve("/imagens/minibanner.gif", "not a picture", "image/gif");
    m_site.Serve("/download/muralto.xml", AgentSiteSettings(m_site.HostPort(), "2.0.4.0"), "text/xml");
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
    // Queues mrYes for the offer box, which still comes after the beep for the bad picture.
    m_dialogs->Answer(mrYes);
    form.RefreshSettings();
    EXPECT_EQ(m_dialogs->beeps, 1);
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(form.State, stIdle);
    EXPECT_TRUE(Refreshed);
}

TEST_F(AgentRefreshTest, OfferByAnnouncedVersion) {
    struct Case {
        std::string version;
        bool offered;
    };
    const Case cases[] = {{"", false}, {"2.0.3.10", false}, {"2.0", false}, {"3.10", false}, {"2.0.4.0", true}};
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
    for (const Case &c : cases) {
        m_site.Serve("/download/muralto.xml", AgentSiteSettings(m_site.HostPort(), c.version), "text/xml");
        // The boxes are cleared each round so that the count covers this refresh only; the same
        // form is used throughout.
        m_dialogs->boxes.clear();
        if (c.offered)
            m_dialogs->Answer(mrYes);
        form.RefreshSettings();
        ASSERT_EQ(m_dialogs->boxes.size(), c.offered ? 1u : 0u) << "version '" << c.version << "'";
        if (c.offered) {
            EXPECT_EQ(m_dialogs->boxes[0].text, "Nova versão\rBaixar agora?");
            EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtInformation);
            EXPECT_EQ(m_dialogs->boxes[0].buttons, unsigned(mbYes | mbNo));
        }
    }
}

TEST_F(AgentRefreshTest, YesOpensOnlyAWebInstaller) {
    struct Case {
        std::string installpack;
        bool opened;
    };
    // Only http and https addresses are opened, in upper case as in lower; a local program, a file
    // URL and an address with no scheme are not.
    const Case cases[] = {{"http://www.muralto.example/setup.exe", true},
                          {"HTTPS://www.muralto.example/setup.exe", true},
                          {"/usr/bin/xterm", false},
                          {"file:///etc/passwd", false},
                          {"www.muralto.example/setup.exe", false}};
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
    for (const Case &c : cases) {
        // An announced 9.9 brings the offer box, and mrYes answers it, so only the install pack
        // decides whether anything is opened.
        m_site.Serve("/download/muralto.xml", AgentSiteSettings(m_site.HostPort(), "9.9", {}, c.installpack),
                     "text/xml");
        m_opener->spawns.clear();
        m_dialogs->Answer(mrYes);
        form.RefreshSettings();
        EXPECT_EQ(m_opener->spawns.size(), c.opened ? 1u : 0u) << c.installpack;
        if (c.opened && !m_opener->spawns.empty()) {
            EXPECT_EQ(m_opener->spawns[0].back(), c.installpack);
        }
        EXPECT_FALSE(Application()->Terminated()) << "the agent keeps running";
    }
}

TEST_F(AgentRefreshTest, NoWritesTheBareVersionOnce) {
    m_site.Serve("/download/muralto.xml", AgentSiteSettings(m_site.HostPort(), "2.0.4.0"), "text/xml");
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
    m_dialogs->Answer(mrNo);
    form.RefreshSettings();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(LoadSettingsDocument(Folder() + "muralto.xml")->Get_Sysdef()->Get_Version(), "2.0.3.10");
    // Offline the local file is reloaded: no offer until another version comes.
    Connected = false;
    form.RefreshSettings();
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
}

TEST_F(AgentRefreshTest, FailingPassesOfferOnce) {
    m_site.Serve("/download/muralto.xml", "", "text/xml", 404);
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.4.0", {}, "/not/a/web/address"));
    m_dialogs->Answer(mrYes);
    for (int pass = 0; pass < 4; ++pass) {
        form.RefreshSettings();
        EXPECT_FALSE(Refreshed);
    }
    EXPECT_EQ(m_dialogs->boxes.size(), 1u) << "one offer while the refresh keeps failing";
    EXPECT_TRUE(m_opener->spawns.empty());
}

TEST_F(AgentRefreshTest, NoOfferWhileTheAgentEnds) {
    m_site.Serve("/download/muralto.xml", AgentSiteSettings(m_site.HostPort(), "2.0.4.0"), "text/xml");
    TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
    const std::string before = Settings();
    Application()->Terminate();
    form.RefreshSettings();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(LoadSettingsDocument(Folder() + "muralto.xml")->Get_Sysdef()->Get_Version(), "2.0.4.0")
        << "nothing is written as declined";
}

TEST_F(AgentRefreshTest, TheOfferClosedByTheAgentsEndRecordsNothing) {
    m_site.Serve("/download/muralto.xml", AgentSiteSettings(m_site.HostPort(), "2.0.4.0"), "text/xml");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        TMainForm &form = StartWith(AgentSiteSettings(m_site.HostPort(), "2.0.3.10"));
        // Real Qt dialogs are put in place so that a real QMessageBox is modal while
        // RefreshSettings waits on it; the previous dialogs come back afterwards.
        auto previous = SetDialogs(CreateQtDialogs());
        // The system ends the agent while the real offer box waits for its answer.
        bool offerShown = false;
        // Checks every 10 ms until the offer box is the active modal widget, then sends the signal
        // to this process.
        std::function<void()> endWhenShown = [&] {
            if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                offerShown = true;
                kill(getpid(), signal);
                return;
            }
            QTimer::singleShot(10, endWhenShown);
        };
        QTimer::singleShot(10, endWhenShown);
        form.RefreshSettings();
        SetDialogs(previous);
        EXPECT_TRUE(offerShown) << signal;
        // The signal hides the form and terminates the application, and because no answer was
        // recorded the file keeps the served 2.0.4.0.
        EXPECT_TRUE(form.isHidden()) << signal;
        EXPECT_TRUE(Application()->Terminated()) << signal;
        EXPECT_EQ(LoadSettingsDocument(Folder() + "muralto.xml")->Get_Sysdef()->Get_Version(), "2.0.4.0")
            << "nothing is written as declined for signal " << signal;
        m_form.reset();
        // Clears the terminated flag so that the next signal's round starts a working agent.
        Application()->ClearTerminated();
    }
}
