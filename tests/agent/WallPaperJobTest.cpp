/*
 * Drives the wallpaper job through `m_job.Run()` and `m_job.Execute()` against the `JobFixture`
 * host, which has a local HTTP site, a program folder and dialog stubs. Each test then checks what
 * the host recorded: the config's `CurrentIMG` and `CurrentImgPos`, registry writes, activity
 * lines, display count, dialog boxes, and whether the wallpaper file changed. The table test puts
 * each case's picture second in a two-entry image list whose first entry is current, so a success
 * moves the position from 0 to 1 and a failure keeps it at 0. The single tests cover counter
 * requests, memory after applying, proxies, theme replies, offline fallback, refusal while busy,
 * and a cancelled transfer.
 */
#include "tests/agent/JobFixture.h"

#include "tests/support/HeapInUse.h"

#include "platform/Exceptions.h"

using namespace testing_support;

namespace {

// One picture requested from the job, and what must come of it.
struct Case {
    // Besides naming the generated test, the test body compares this against "CounterRequestFails"
    // and "DefaultPictureNotFound" to add setup for those two cases.
    const char *name;
    // The picture, from the site's "127.0.0.1:<port>", the program folder and
    // the ports of a refusing and a closing server.
    std::function<std::string(const std::string &site, const std::string &folder, int refused, int closing)> picture;
    // With "escapes", `Run` is expected to throw `EInvalidGraphic` instead of returning a result,
    // so the message and code are not checked.
    const char *errorClass; // "" no job error, "escapes" an error leaves the run
    bool applied;
    // The test expects `LastImageError` to be 0 when this is true and -1 otherwise.
    bool lastImageErrorSet; // the failed picture's position is the resume position
    const char *message;    // of the job error, when one
    // For example, 404 for NotFound, 10061 for RefusedPort and 2 for MissingLocalFile.
    int errorCode = 0;      // its system error number
};

class JobTable : public JobFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(JobTable, PictureAndOutcome) {
    const Case &c = GetParam();
    // This is served for every case, but only CounterRequestFails asks for it. There the download
    // itself succeeds, so the expected 500 comes from the counter reply.
    m_site.Serve("/pics/counted.jpg", ReadFileBytes(PictureFixture("photo.jpg")), "image/jpeg");
    // Lives for the whole test, so its port still accepts and closes connections while `Run`
    // executes.
    ClosingServer closing;
    const std::string picture = c.picture(m_site.HostPort(), m_folder.Folder(), RefusedPort(), closing.Port());
    if (std::string(c.name) == "CounterRequestFails")
        m_site.Serve("/users/accesscount.php", "failed", "text/plain", 500);
    if (std::string(c.name) == "DefaultPictureNotFound")
        DefaultImage = picture.substr(std::string("http://").size()); // written without the scheme
    // The fixture's bitmap is entry 0 and current. The requested picture is entry 1, which is why
    // an applied case expects `CurrentImgPos` 1.
    m_host.images = {m_folder.File("blocks.bmp"), picture};
    m_host.cfg.CurrentIMG = m_host.images[0];
    m_host.cfg.CurrentImgPos = 0;
    m_host.requested = picture;

    TJobResult result;
    if (std::string(c.errorClass) == "escapes") {
        // If `Run` throws, `result` keeps its default-constructed value, and the later `applied`
        // check reads that value.
        EXPECT_THROW(result = m_job.Run(), platform::EInvalidGraphic);
    } else {
        result = m_job.Run();
        // No error maps to an empty class name, matching the "" entries of the table.
        EXPECT_EQ(result.error ? result.error->ClassName() : std::string(), c.errorClass);
        if (result.error) {
            EXPECT_EQ(result.error->Message(), c.message);
            EXPECT_EQ(result.error->ErrorCode(), c.errorCode);
        }
    }
    EXPECT_EQ(result.applied, c.applied);
    // Whatever the outcome, the host is back to idle and the request has been consumed.
    EXPECT_EQ(m_host.state, stIdle);
    EXPECT_TRUE(m_host.requested.empty());
    if (c.applied) {
        EXPECT_EQ(m_host.cfg.CurrentIMG, picture);
        EXPECT_EQ(m_host.cfg.CurrentImgPos, 1);
        // A success records exactly one registry write, carrying the new picture.
        ASSERT_EQ(m_host.registryWrites.size(), 1u);
        EXPECT_EQ(m_host.registryWrites[0].CurrentIMG, picture);
        EXPECT_EQ(m_host.activity, std::vector<std::string>{"Download concluido."});
        EXPECT_EQ(m_host.displays, 1);
        // The wallpaper file must differ from the bytes the fixture captured before the run.
        EXPECT_NE(ReadFileBytes(WallpaperFile), m_knownBytes);
    } else {
        EXPECT_EQ(m_host.cfg.CurrentIMG, m_host.images[0]);
        EXPECT_EQ(m_host.cfg.CurrentImgPos, 0);
        EXPECT_TRUE(m_host.registryWrites.empty());
        EXPECT_EQ(m_host.displays, 0);
        EXPECT_TRUE(WallpaperKept());
    }
    EXPECT_EQ(m_host.cfg.LastImageError, c.lastImageErrorSet ? 0 : -1);
}

std::string Web(const std::string &site, const std::string &path) { return "http://" + site + path; }

// Test names come from `Case::name`, so every name must be unique and a valid identifier. GifEntry
// expects neither an error nor an applied picture.
INSTANTIATE_TEST_SUITE_P(
    Agent, JobTable,
    ::testing::Values(
        Case{"WebPicture", [](auto &site, auto &, int, int) { return Web(site, "/pics/photo.jpg"); }, "", true, false,
             ""},
        Case{"NotFound", [](auto &site, auto &, int, int) { return Web(site, "/pics/missing.jpg"); },
             "EIdProtocolReplyError", false, true, "[Documento não localizado.]", 404},
        Case{"DefaultPictureNotFound", [](auto &site, auto &, int, int) { return Web(site, "/pics/missing.jpg"); },
             "EIdSocketError", false, true, "[Serviço indisponível.]", 404},
        Case{"RefusedPort",
             [](auto &, auto &, int refused, int) { return "http://127.0.0.1:" + std::to_string(refused) + "/a.jpg"; },
             "EIdSocketError", false, true, "[Documento não localizado.]", 10061},
        Case{"ClosedWithoutReply",
             [](auto &, auto &, int, int closing) { return "http://127.0.0.1:" + std::to_string(closing) + "/a.jpg"; },
             "EIdConnClosedGracefully", false, false, "Closed Gracefully", 0},
        Case{"Garbage", [](auto &site, auto &, int, int) { return Web(site, "/pics/garbage.jpg"); }, "EIdSocketError",
             false, false, "", 13},
        Case{"CounterRequestFails", [](auto &site, auto &, int, int) { return Web(site, "/pics/counted.jpg"); },
             "EIdProtocolReplyError", false, true, "[Documento não localizado.]", 500},
        Case{"MissingLocalFile", [](auto &, auto &folder, int, int) { return folder + "gone.jpg"; }, "EFOpenError",
             false, false, "[Documento não localizado.]", 2},
        Case{"DamagedLocalJpeg", [](auto &, auto &folder, int, int) { return folder + "damaged.jpg"; }, "escapes",
             false, false, ""},
        Case{"UpperCaseExtension", [](auto &, auto &folder, int, int) { return folder + "sky.JPG"; }, "", true, false,
             ""},
        Case{"LocalBitmap", [](auto &, auto &folder, int, int) { return folder + "sea.BMP"; }, "", true, false, ""},
        Case{"GifEntry", [](auto &, auto &folder, int, int) { return folder + "anim.gif"; }, "", false, false, ""}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// No picture is requested, so the job takes the only list entry. The site then sees the picture
// request, with the agent's User-Agent, followed by the counter request carrying "&dld=1".
TEST_F(JobFixture, WebPictureOnTheDesktopWithTheCounterRequest) {
    m_host.images = {m_site.Url("/pics/blocks.bmp")};
    ASSERT_TRUE(m_job.Run().applied); // chosen from the list
    EXPECT_TRUE(BlocksApplied());
    EXPECT_EQ(m_host.cfg.CurrentIMG, m_site.Url("/pics/blocks.bmp"));
    EXPECT_EQ(m_host.cfg.CurrentImgPos, 0);
    const auto requests = m_site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/pics/blocks.bmp");
    EXPECT_EQ(requests[0].Header("User-Agent"), AgentUserAgent);
    EXPECT_EQ(requests[1].path, "/users/accesscount.php");
    EXPECT_NE(requests[1].target.find("&dld=1"), std::string::npos);
    // The HTTP component's tag is back to 0 once the run ends.
    EXPECT_EQ(m_host.http.Tag(), 0);
}

TEST_F(JobFixture, TheAgentLetsGoOfThePictureOnceTheChangeIsRecorded) {
    // A picture of 1600 x 1200 pixels: a bitmap of 5.8 MB, from the site and
    // from a local file.
    const platform::TBitmap large = testing_support::SolidBlocks(1600, 1200, 2, 2);
    large.SaveToFile(m_folder.File("large.bmp"));
    // The site serves the same bytes as the local file, so both passes decode an identical
    // picture.
    m_site.Serve("/pics/large.bmp", testing_support::ReadFileBytes(m_folder.File("large.bmp")), "image/bmp");
    for (const std::string &picture : {m_folder.File("large.bmp"), m_site.Url("/pics/large.bmp")}) {
        // Heap growth over each run must stay under an eighth of the bitmap's size. For 1600 x
        // 1200 at 3 bytes a pixel (about 5.8 MB), that is roughly 0.72 MB.
        const std::size_t before = testing_support::HeapBytesInUse();
        m_host.requested = picture;
        ASSERT_TRUE(m_job.Run().applied) << picture;
        const std::size_t after = testing_support::HeapBytesInUse();
        EXPECT_LT(after, before + large.ByteSize() / 8) << picture << ": " << after - before << " bytes held";
        EXPECT_EQ(m_host.cfg.CurrentIMG, picture);
    }
}

TEST_F(JobFixture, WebEntryWithoutSchemeGetsOne) {
    // A named host reached through a proxy on 127.0.0.1.
    m_host.http.Request().ProxyServer = "127.0.0.1";
    m_host.http.Request().ProxyPort = m_site.Port();
    m_site.Fallback([](const httplib::Request &, httplib::Response &res) {
        res.set_content(JobFixture::BlocksBmp(), "image/bmp");
    });
    m_host.requested = "www.site.example/pics/blocks.bmp";
    ASSERT_TRUE(m_job.Run().applied);
    EXPECT_TRUE(BlocksApplied());
    EXPECT_EQ(m_host.cfg.CurrentIMG, "http://www.site.example/pics/blocks.bmp");
    // The picture is not in `m_host.images`, so there is no position for it.
    EXPECT_EQ(m_host.cfg.CurrentImgPos, -1); // a picture from outside the set
}

TEST_F(JobFixture, NothingDecodableRightAfterStartWritesNothing) {
    // Empty work bitmap, an extension no decoder takes: no 0 x 0 wallpaper.
    m_host.requested = m_folder.File("anim.gif");
    // A GIF yields nothing decodable here, so nothing is applied and the wallpaper stays.
    EXPECT_FALSE(m_job.Run().applied);
    EXPECT_TRUE(WallpaperKept());
    // A picture of no listed extension neither.
    m_host.requested = m_folder.File("notes.txt");
    EXPECT_FALSE(m_job.Run().applied);
    EXPECT_TRUE(WallpaperKept());
    EXPECT_TRUE(m_host.registryWrites.empty());
}

TEST_F(JobFixture, ThemeServiceReplyIsAJpegPictureAlsoWithoutPhpListed) {
    m_site.Serve("/scantheme.php", ReadFileBytes(PictureFixture("photo.jpg")), "image/jpeg");
    // "php" is not among the listed extensions, yet the theme reply is still fetched and decoded
    // as a JPEG.
    m_host.extensions = {"jpg", "bmp"};
    m_host.cfg.Theme = "flores";
    m_host.images = {m_folder.File("blocks.bmp")};
    ASSERT_TRUE(m_job.Run().applied);
    EXPECT_EQ(m_site.CountOf("/scantheme.php"), 1);
    // The site host has no "www.": the theme address is still fetched, not opened as a file.
    EXPECT_EQ(m_host.cfg.CurrentIMG, "http://" + m_site.HostPort() + "/scantheme.php?tmh=flores");
    EXPECT_EQ(m_host.cfg.CurrentImgPos, -1);
    // Decoded as a JPEG picture: the file holds the photo.
    platform::TBitmap written;
    written.LoadFromFile(WallpaperFile);
    // `CompareWithBitmap` returns "" when the two pictures match.
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), written), "");
}

TEST_F(JobFixture, BusyOrEndingRefusesTheJob) {
    m_host.requested = m_folder.File("blocks.bmp");
    m_host.state = stRefreshing;
    // While refreshing, the job logs "Ocupado!" once and leaves the state untouched.
    EXPECT_TRUE(m_job.Run().refused);
    EXPECT_EQ(m_host.activity, std::vector<std::string>{"Ocupado!"});
    EXPECT_EQ(m_host.state, stRefreshing);
    m_host.state = stIdle;
    m_host.ending = true;
    // When the host is ending, `Execute` writes no wallpaper, records nothing and shows no box.
    m_job.Execute();
    EXPECT_TRUE(WallpaperKept());
    EXPECT_TRUE(m_host.registryWrites.empty());
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(JobFixture, OrderIsRestoredAfterEveryRun) {
    // `Order` must come back as 1 after a failing run and after a successful one, and the registry
    // write must carry 1.
    m_host.cfg.Order = 1;
    m_host.requested = m_folder.File("gone.jpg");
    m_job.Run();
    EXPECT_EQ(m_host.cfg.Order, 1);
    m_host.requested = m_folder.File("blocks.bmp");
    m_job.Run();
    EXPECT_EQ(m_host.cfg.Order, 1);
    EXPECT_EQ(m_host.registryWrites.at(0).Order, 1);
}

TEST_F(JobFixture, OfflineWebPictureGivesWayToTheNextLocalEntry) {
    Connected = false;
    m_host.images = {"http://www.site.example/a.jpg", "http://www.site.example/b.jpg", m_folder.File("blocks.bmp")};
    m_host.cfg.CurrentIMG = m_host.images[2];
    // Offline, both web entries are skipped and the local entry at position 2 is applied, without
    // any request reaching the site.
    ASSERT_TRUE(m_job.Run().applied);
    EXPECT_TRUE(BlocksApplied());
    EXPECT_EQ(m_host.cfg.CurrentIMG, m_host.images[2]);
    EXPECT_EQ(m_host.cfg.CurrentImgPos, 2);
    EXPECT_TRUE(m_site.Requests().empty());
}

TEST_F(JobFixture, OfflineRequestOutsideTheSetTakesALocalEntry) {
    Connected = false;
    m_host.images = {"http://www.site.example/a.jpg", m_folder.File("blocks.bmp")};
    // An offline web request from outside the set falls back to the set's local entry,
    // `images[1]`.
    m_host.requested = "http://www.elsewhere.example/x.jpg";
    ASSERT_TRUE(m_job.Run().applied);
    EXPECT_EQ(m_host.cfg.CurrentIMG, m_host.images[1]);
    EXPECT_TRUE(m_site.Requests().empty());
}

TEST_F(JobFixture, OfflineWithoutLocalEntryShowsLine40Once) {
    Connected = false;
    // Three sets without a local entry: two web entries (one without a scheme), a duplicated web
    // entry, and an empty set. Each must give exactly one error box and no job error.
    for (const std::vector<std::string> &images :
         {std::vector<std::string>{"http://www.site.example/a.jpg", "www.site.example/b.jpg"},
          std::vector<std::string>{"http://www.site.example/a.jpg", "http://www.site.example/a.jpg"},
          std::vector<std::string>{}}) {
        m_dialogs->boxes.clear();
        m_host.images = images;
        m_host.requested = "http://www.site.example/a.jpg";
        // The box's answer is set before the run, so the shown dialog returns `mrOk`.
        m_dialogs->Answer(platform::mrOk);
        const TJobResult result = m_job.Run();
        EXPECT_FALSE(result.applied);
        EXPECT_FALSE(result.error);
        ASSERT_EQ(m_dialogs->boxes.size(), 1u);
        EXPECT_EQ(m_dialogs->boxes[0].text, "Sem imagem local.\rDefina imagens.\rEncerrar agora?");
        EXPECT_EQ(m_dialogs->boxes[0].type, platform::TMsgDlgType::mtError);
        EXPECT_TRUE(WallpaperKept());
    }
}

TEST_F(JobFixture, TranslatedLinesThatDoNotFitNeverLoseTheRecord) {
    m_host.messages.Overwrite(42, "%d feito"); // refused by the table: other placeholders
    m_host.requested = m_folder.File("blocks.bmp");
    ASSERT_TRUE(m_job.Run().applied);
    ASSERT_EQ(m_host.registryWrites.size(), 1u);
    EXPECT_EQ(m_host.activity.back(), "Download concluido.");
}

TEST_F(JobFixture, CancelledTransferEndsTheJobWithoutRecovery) {
    m_site.ServeSlow("/pics/slow.jpg", 200000, 1000, 20);
    m_host.cfg.UseDefaultImage = true;
    DefaultImage = m_site.Url("/pics/blocks.bmp");
    m_host.images = {m_site.Url("/pics/slow.jpg"), m_folder.File("blocks.bmp")};
    m_host.cfg.CurrentIMG = m_host.images[1];
    // Disconnecting on the first received bytes acts as a cancel. The job then ends without
    // fetching the default image or trying the local entry, shows no box, leaves `Connected` true
    // and counts one run.
    m_host.http.SetOnWork([](platform::TIdHTTP &http, platform::TWorkMode, std::int64_t count) {
        if (count > 0)
            http.Disconnect(); // the progress window's cancel button
    });
    m_job.Execute();
    EXPECT_TRUE(WallpaperKept());
    EXPECT_TRUE(Connected);
    EXPECT_TRUE(m_host.registryWrites.empty());
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(m_site.CountOf("/pics/slow.jpg"), 1);
    EXPECT_EQ(m_site.CountOf("/pics/blocks.bmp"), 0);
    EXPECT_EQ(m_host.runs, 1);
}

} // namespace

namespace {

// An `Execute` called from inside a running transfer must be refused with "Ocupado!", while the
// outer run keeps its own socket error.
TEST_F(JobFixture, JobAskedForDuringATransferIsRefused) {
    m_site.ServeSlow("/pics/slow.jpg", 20000, 2000, 10);
    m_host.requested = m_site.Url("/pics/slow.jpg");
    bool asked = false;
    m_host.http.SetOnWork([&](platform::TIdHTTP &, platform::TWorkMode, std::int64_t count) {
        if (count > 0 && !asked) {
            // The flag limits the nested `Execute` to the first progress callback; later callbacks
            // skip it.
            asked = true; // a tray-menu entry chosen while the picture arrives
            m_host.requested = m_folder.File("blocks.bmp");
            m_job.Execute();
        }
    });
    const TJobResult result = m_job.Run();
    EXPECT_TRUE(asked);
    EXPECT_EQ(m_host.activity.front(), "Ocupado!");
    // The slow reply is no picture: the running job's own outcome stands.
    ASSERT_TRUE(result.error);
    EXPECT_STREQ(result.error->ClassName(), "EIdSocketError");
    EXPECT_TRUE(WallpaperKept());
    EXPECT_EQ(m_host.state, stIdle);
}

} // namespace
