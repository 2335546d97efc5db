#include "tests/agent/JobFixture.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Random.h"

#include <filesystem>

using namespace testing_support;
using platform::mrNo;
using platform::mrOk;
using platform::mrYes;

namespace {

const std::string kNamedSite = "www.site.example";

std::string Named(const std::string &path) { return "http://" + kNamedSite + path; }

// Recovery chains started by a failed job. Named hosts ("www.") are reached
// through the site acting as proxy; a refused proxy makes every web picture a
// network failure.
class RecoveryChain : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        // Returns early when the fixture has skipped the test, so nothing is served or hooked.
        if (IsSkipped())
            return;
        m_host.host = kNamedSite;
        // A request sent through a proxy carries the full address, so the pictures are served
        // again under their Named addresses.
        m_site.Serve(Named("/users/accesscount.php"), "ok");
        m_site.Serve(Named("/pics/blocks.bmp"), BlocksBmp(), "image/bmp");
        m_site.Serve(Named("/pics/missing.jpg"), "gone", "text/plain", 404);
        m_site.Serve(Named("/pics/gone-default.jpg"), "gone", "text/plain", 404);
        ThroughProxy(m_site.Port());
        // The fixed clock makes the LastAplly value written to the registry exactly 46000.5.
        platform::SetClockForTesting([] { return 46000.5; });
    }
    void TearDown() override {
        platform::SetClockForTesting({});
        platform::SetRandomSourceForTesting({});
        JobFixture::TearDown();
    }
    void ThroughProxy(int port) {
        m_host.http.Request().ProxyServer = "127.0.0.1";
        m_host.http.Request().ProxyPort = port;
    }
    std::string Local(const std::string &name) const { return m_folder.File(name); }

    // Runs the job as the scheduler does; the chain it starts must end.
    void RunJob() { ASSERT_NO_THROW(m_job.Execute()); }
    // Counts the requests the site saw for the full named address of path.
    int Requests(const std::string &path) const { return m_site.CountOf(Named(path)); }
};

TEST_F(RecoveryChain, StatusErrorAppliesTheDefaultPicture) {
    m_host.cfg.UseDefaultImage = true;
    DefaultImage = Named("/pics/blocks.bmp");
    // The current picture is at 1, so the sequential choice wraps to the web entry at 0, which
    // answers 404. With UseDefaultImage on, the default picture is then fetched and applied.
    m_host.images = {Named("/pics/missing.jpg"), Local("sea.BMP")};
    m_host.cfg.CurrentIMG = m_host.images[1];
    RunJob();
    EXPECT_TRUE(BlocksApplied());
    EXPECT_EQ(m_host.cfg.CurrentIMG, DefaultImage);
    // -1 marks that the applied picture is not a list entry.
    EXPECT_EQ(m_host.cfg.CurrentImgPos, -1);
    EXPECT_EQ(m_host.cfg.LastImageError, 0); // the list goes on after the failed entry
    EXPECT_EQ(Requests("/pics/missing.jpg"), 1);
    EXPECT_EQ(Requests("/pics/blocks.bmp"), 1);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_TRUE(Connected);
}

TEST_F(RecoveryChain, LocalDefaultPictureIsReadLikeAnyLocalPicture) {
    m_host.cfg.UseDefaultImage = true;
    m_host.images = {Named("/pics/missing.jpg")};
    m_host.cfg.CurrentIMG = m_host.images[0];
    DefaultImage = Local("blocks.bmp");
    RunJob();
    EXPECT_TRUE(BlocksApplied());
    EXPECT_EQ(m_host.cfg.CurrentIMG, Local("blocks.bmp"));
    EXPECT_TRUE(m_dialogs->boxes.empty());

    // A folder named like a picture is no regular file: nothing is applied.
    std::filesystem::create_directory(Local("folder.bmp"));
    DefaultImage = Local("folder.bmp");
    KnownWallpaper();
    m_host.registryWrites.clear();
    m_host.cfg.CurrentIMG = m_host.images[0];
    m_dialogs->Answer(mrOk);
    RunJob();
    EXPECT_TRUE(WallpaperKept());
    EXPECT_TRUE(m_host.registryWrites.empty());
}

TEST_F(RecoveryChain, DefaultPictureNotFoundCountsAsNetworkFailure) {
    // With and without the scheme in the settings file: asked for once, then a local entry.
    for (const std::string &defaultImage : {Named("/pics/gone-default.jpg"), kNamedSite + "/pics/gone-default.jpg"}) {
        SCOPED_TRACE(defaultImage);
        m_site.ClearRequests();
        Connected = true;
        // Reset on each pass, because the bound in SetBusyCursor counts runs over the host's whole
        // life.
        m_host.runs = 0;
        m_host.cfg.UseDefaultImage = true;
        DefaultImage = defaultImage;
        m_host.images = {Named("/pics/missing.jpg"), Local("sea.BMP")};
        m_host.cfg.CurrentIMG = m_host.images[1];
        RunJob();
        EXPECT_EQ(Requests("/pics/gone-default.jpg"), 1);
        EXPECT_EQ(m_host.cfg.CurrentIMG, Local("sea.BMP"));
        EXPECT_EQ(m_host.cfg.CurrentImgPos, 1);
        EXPECT_FALSE(Connected);
        // Three runs: the web entry that answers 404, the default picture whose 404 counts as a
        // network failure and turns the agent offline, and then sea.BMP.
        EXPECT_EQ(m_host.runs, 3);
        EXPECT_TRUE(m_dialogs->boxes.empty());
        EXPECT_TRUE(BlocksApplied());
    }
}

TEST_F(RecoveryChain, EmptyDefaultPictureIsNeverAskedFor) {
    m_site.Serve(Named("/scantheme.php"), "no theme", "text/plain", 404);
    m_host.cfg.UseDefaultImage = true;
    m_host.cfg.Theme = "flores";
    DefaultImage.clear();
    m_dialogs->Answer(mrOk);
    RunJob();
    EXPECT_EQ(m_site.CountOf(Named("/scantheme.php")), 1);
    // Only one run: with an empty default picture, the chain stops at the theme service's 404 and
    // shows its error.
    EXPECT_EQ(m_host.runs, 1);
    // A status error carries its status as its number, so its text is shown.
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, platform::TMsgDlgType::mtError);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Erro Nº 404| [Documento não localizado.] |\r Informe-nos.");
    EXPECT_TRUE(WallpaperKept());
}

TEST_F(RecoveryChain, NetworkFailureAppliesALocalEntryAndKeepsTheRandomOrder) {
    ThroughProxy(RefusedPort());
    m_host.cfg.Order = 1;
    m_host.images = {Named("/pics/a.jpg"), Named("/pics/b.jpg"), Local("sea.BMP")};
    // The random choice draws, from the first entry: b; the local entry;
    // the first entry three times (the third draw stands).
    const std::vector<int> draws = {1, 2, 0, 0, 0};
    std::size_t next = 0;
    // The draws repeat as a cycle shared by the three passes, so each pass continues where the
    // previous one stopped in the cycle.
    platform::SetRandomSourceForTesting([&](int) { return draws[next++ % draws.size()]; });
    struct Pass {
        std::string chosen; // what the random choice took
        bool recovered;     // a network failure led to the local entry
    };
    for (const Pass &pass :
         {Pass{Named("/pics/b.jpg"), true}, Pass{Local("sea.BMP"), false}, Pass{Named("/pics/a.jpg"), true}}) {
        SCOPED_TRACE(pass.chosen);
        // Reset on each pass, since a recovered pass leaves the agent offline.
        Connected = true;
        m_host.runs = 0;
        m_host.registryWrites.clear();
        m_host.cfg.CurrentIMG = m_host.images[0];
        RunJob();
        EXPECT_EQ(m_host.cfg.CurrentIMG, Local("sea.BMP"));
        EXPECT_EQ(m_host.cfg.CurrentImgPos, 2);
        // Order stays 1 after recovery, both in cfg and in the single registry write.
        EXPECT_EQ(m_host.cfg.Order, 1);
        ASSERT_EQ(m_host.registryWrites.size(), 1u);
        EXPECT_EQ(m_host.registryWrites[0].Order, 1);
        EXPECT_TRUE(m_dialogs->boxes.empty());
        // A recovered pass runs twice: once for the failed web pick, then once for the local
        // entry.
        EXPECT_EQ(m_host.runs, pass.recovered ? 2 : 1);
        // Offline from a network failure on.
        EXPECT_EQ(Connected, !pass.recovered);
    }
    EXPECT_TRUE(BlocksApplied());
}

struct NoLocal {
    const char *name;
    std::vector<std::string> images;
    std::string theme;
};

class NoLocalEntry : public RecoveryChain, public ::testing::WithParamInterface<NoLocal> {};

TEST_P(NoLocalEntry, AnswerNoKeepsTheAgentAndRecordsTheEntryPicture) {
    ThroughProxy(RefusedPort());
    m_host.images = GetParam().images;
    m_host.cfg.Theme = GetParam().theme;
    // A picture and position that are not in the list: answering No must record them unchanged,
    // together with the fixed clock time.
    m_host.cfg.CurrentIMG = "/home/ana/before.jpg";
    m_host.cfg.CurrentImgPos = 7;
    m_dialogs->Answer(mrNo);
    RunJob();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    // Each %s of the line is filled with a carriage return.
    EXPECT_EQ(m_dialogs->boxes[0].text, "Sem imagem local.\rDefina imagens.\rEncerrar agora?");
    EXPECT_EQ(m_dialogs->boxes[0].type, platform::TMsgDlgType::mtWarning);
    EXPECT_EQ(m_dialogs->boxes[0].buttons, platform::mbYes | platform::mbNo);
    ASSERT_EQ(m_host.registryWrites.size(), 1u);
    EXPECT_EQ(m_host.registryWrites[0].CurrentIMG, "/home/ana/before.jpg");
    EXPECT_EQ(m_host.registryWrites[0].CurrentImgPos, 7);
    EXPECT_DOUBLE_EQ(m_host.registryWrites[0].LastAplly, 46000.5);
    EXPECT_EQ(m_host.endRequests, 0);
    // One run: no further job starts after the question.
    EXPECT_EQ(m_host.runs, 1);
    EXPECT_TRUE(WallpaperKept());
}

TEST_P(NoLocalEntry, AnswerYesEndsTheAgentOnceWithoutAnErrorBox) {
    ThroughProxy(RefusedPort());
    m_host.images = GetParam().images;
    m_host.cfg.Theme = GetParam().theme;
    m_dialogs->Answer(mrYes);
    RunJob();
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_host.endRequests, 1);
    // Answering Yes ends the agent without recording anything.
    EXPECT_TRUE(m_host.registryWrites.empty());
    EXPECT_TRUE(WallpaperKept());
}

// The cases are: web entries only, one of them without a scheme; one web entry repeated; and an
// empty list with only a theme, whose service request fails through the refused proxy.
INSTANTIATE_TEST_SUITE_P(Agent, NoLocalEntry,
                         ::testing::Values(NoLocal{"WebEntriesOnly",
                                                   {Named("/pics/a.jpg"), Named("/pics/b.jpg"), kNamedSite + "/c.jpg"},
                                                   ""},
                                           NoLocal{"DuplicateWebEntries",
                                                   {Named("/pics/a.jpg"), Named("/pics/a.jpg"), Named("/pics/b.jpg"),
                                                    Named("/pics/a.jpg")},
                                                   ""},
                                           NoLocal{"ThemeOnly", {}, "flores"}),
                         [](const ::testing::TestParamInfo<NoLocal> &info) { return std::string(info.param.name); });

TEST_F(RecoveryChain, MissingFilesAreTriedOnceEachThenTheErrorTextOnce) {
    for (const int order : {0, 1}) {
        SCOPED_TRACE(order);
        m_dialogs->boxes.clear();
        m_host.runs = 0;
        m_host.cfg.Order = order;
        m_host.images = {Local("gone1.jpg"), Local("gone2.jpg"), Local("gone3.bmp"), Local("gone4.jpg")};
        m_host.cfg.CurrentIMG = m_host.images[3];
        m_dialogs->Answer(mrOk);
        RunJob();
        // At most one run for each of the four entries, in either order.
        EXPECT_LE(m_host.runs, 4);
        ASSERT_EQ(m_dialogs->boxes.size(), 1u);
        // Only the start of the text is compared: error number 2 followed by the not-found line.
        EXPECT_EQ(m_dialogs->boxes[0].text.rfind("Erro Nº 2| [Documento não localizado.] |\r", 0), 0u)
            << m_dialogs->boxes[0].text;
        EXPECT_TRUE(m_host.registryWrites.empty());
    }
}

TEST_F(RecoveryChain, RandomOrderGoesOnWithAnUntriedEntryUntilTheGoodOne) {
    // Four missing files and one good picture in random order: whatever the
    // draws, the chain tries untried entries until the good picture is
    // applied, each entry at most once.
    struct Draws {
        const char *what;
        std::vector<int> cycle; // the draws, repeated; empty: the generator
    };
    const Draws draws[] = {
        {"always the first entry", {0}},
        {"back and forth between two missing entries", {0, 1}},
        {"missing entries, the current one again", {1, 0, 0, 2}},
        {"the generator", {}},
    };
    for (const Draws &d : draws)
        for (int run = 0; run < (d.cycle.empty() ? 20 : 1); ++run) {
            SCOPED_TRACE(std::string(d.what) + ", run " + std::to_string(run));
            std::size_t next = 0;
            if (d.cycle.empty())
                platform::SetRandomSourceForTesting({});
            else
                platform::SetRandomSourceForTesting([&](int) { return d.cycle[next++ % d.cycle.size()]; });
            m_dialogs->boxes.clear();
            m_host.runs = 0;
            m_host.cfg.Order = 1;
            m_host.images = {Local("gone1.jpg"), Local("gone2.jpg"), Local("gone3.jpg"), Local("gone4.jpg"),
                             Local("sea.BMP")};
            m_host.cfg.CurrentIMG = m_host.images[3];
            m_host.cfg.LastImageError = -1;
            RunJob();
            // front() is read only when the assertion fails, which means the box list is not empty
            // then.
            EXPECT_TRUE(m_dialogs->boxes.empty()) << m_dialogs->boxes.front().text;
            EXPECT_EQ(m_host.cfg.CurrentIMG, Local("sea.BMP"));
            // Five entries, each tried at most once, give at most five runs.
            EXPECT_LE(m_host.runs, 5);
            EXPECT_EQ(m_host.cfg.Order, 1);
        }
}

TEST_F(RecoveryChain, MissingFilesOfALargeSetAreWalkedInOnePass) {
    // Every file of a large set is missing but the last: the chain tries each
    // entry once, in list order, and finds the good one. (How long a walk of a
    // very large set takes is a figure for the benchmarks.)
    constexpr int kMissing = 200;
    m_host.images.clear();
    for (int i = 0; i < kMissing; ++i)
        m_host.images.push_back(Local("gone" + std::to_string(i) + ".jpg"));
    m_host.images.push_back(Local("sea.BMP"));
    // Raised to 201 so that a chain of one run per entry does not throw.
    m_host.maxRuns = kMissing + 1;
    m_host.cfg.Order = 0;
    // The current picture is the last one, so the sequential choice wraps to gone0 and walks
    // forward from there.
    m_host.cfg.CurrentIMG = m_host.images.back();
    RunJob();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(m_host.runs, kMissing + 1);
    EXPECT_EQ(m_host.cfg.CurrentImgPos, kMissing);
    EXPECT_TRUE(BlocksApplied());
}

TEST_F(RecoveryChain, MissingFileGivesWayToTheNextEntry) {
    m_host.images = {Local("gone1.jpg"), Local("sea.BMP"), Local("gone2.jpg")};
    // From gone2 at 2 the choice wraps to gone1, which is missing; its successor sea.BMP is
    // applied on the second run.
    m_host.cfg.CurrentIMG = m_host.images[2];
    RunJob();
    EXPECT_EQ(m_host.cfg.CurrentIMG, Local("sea.BMP"));
    EXPECT_EQ(m_host.cfg.CurrentImgPos, 1);
    EXPECT_EQ(m_host.runs, 2);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_TRUE(BlocksApplied());
}

TEST_F(RecoveryChain, NothingIsTriedOrShownOnceTheAgentIsEnding) {
    m_host.cfg.UseDefaultImage = true;
    DefaultImage = Named("/pics/blocks.bmp");
    m_host.ending = true;
    // Drives recovery directly with ending set: for each of the four exception kinds, nothing is
    // run, shown or requested.
    TAppRecovery recovery(m_host, m_job);
    recovery.Handle(platform::EIdProtocolReplyError(404, "x"));
    recovery.Handle(platform::EIdSocketError(10061, "x"));
    recovery.Handle(platform::EFOpenError("x"));
    recovery.Handle(platform::EConvertError("x"));
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(m_host.runs, 0);
    EXPECT_EQ(m_site.Requests().size(), 0u);
}

TEST_F(RecoveryChain, ErrorTextByLastErrorAndStartUp) {
    TAppRecovery recovery(m_host, m_job);
    struct Case {
        int lastError;
        bool starting;
        bool shown;
    };
    // Last errors 0 and 10049 alone show no box, while 13 does, and so does 0 during start-up. The
    // number shown in the text is the last error.
    for (const Case &c :
         {Case{0, false, false}, Case{10049, false, false}, Case{13, false, true}, Case{0, true, true}}) {
        m_dialogs->boxes.clear();
        m_host.starting = c.starting;
        if (c.shown)
            m_dialogs->Answer(mrOk);
        recovery.Handle(platform::EConvertError("'x' is not a valid integer value", c.lastError));
        ASSERT_EQ(m_dialogs->boxes.size(), c.shown ? 1u : 0u) << c.lastError;
        if (c.shown) {
            EXPECT_EQ(m_dialogs->boxes[0].text,
                      "Erro Nº " + std::to_string(c.lastError) + "| 'x' is not a valid integer value |\r Informe-nos.");
        }
    }
}

TEST_F(RecoveryChain, ErrorTextNeverRaises) {
    // An error line that cannot take the error's values: the error's message stands alone.
    std::vector<std::string> lines = JobTestMessageLines();
    // Four text slots can't take an error number and two texts, so only the error's message is
    // shown.
    lines[msgError] = "Erro %s %s %s %s";
    m_host.messages = TMessageTable(lines);
    TAppRecovery recovery(m_host, m_job);
    m_dialogs->Answer(mrOk);
    EXPECT_NO_THROW(recovery.Handle(platform::EConvertError("bad value", 5)));
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "bad value");
    // A translated line with other placeholders is never taken: the built-in text.
    m_host.messages = TMessageTable(JobTestMessageLines());
    m_host.messages.Overwrite(msgError, "Erro %s");
    m_dialogs->Answer(mrOk);
    EXPECT_NO_THROW(recovery.Handle(platform::EConvertError("bad value", 5)));
    ASSERT_EQ(m_dialogs->boxes.size(), 2u);
    EXPECT_EQ(m_dialogs->boxes[1].text, "Erro Nº 5| bad value |\r Informe-nos.");
}

} // namespace
