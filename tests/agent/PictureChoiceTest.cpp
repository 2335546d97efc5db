#include "agent/PictureChoice.h"

#include "platform/Random.h"
#include "tests/support/Numbered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

using Images = std::vector<std::string>;
using testing_support::Numbered;

// One sequential case: the list, the stored CurrentIMG and resume value going in, whether the
// agent is online, and the picture and position expected out.
struct Row {
    const char *what;
    Images images;
    std::string current;
    int resume; // LastImageError before the choice
    bool online;
    std::string chosen;
    int pos;
};

class PictureChoiceTest : public ::testing::Test {
protected:
    // Removes the scripted source so later tests draw from the real generator again.
    void TearDown() override { platform::SetRandomSourceForTesting(nullptr); }

    // Scripts the draws; a draw beyond the script fails the test.
    void Draws(std::deque<int> draws) {
        // Each call replaces the script and clears the recorded ranges. The lambda captures this,
        // so TearDown must unhook it before the fixture goes away.
        m_draws = std::move(draws);
        m_ranges.clear();
        platform::SetRandomSourceForTesting([this](int range) {
            m_ranges.push_back(range);
            if (m_draws.empty()) {
                ADD_FAILURE() << "more draws than scripted";
                // Returning 0 lets the choice finish, so the test can still report what was
                // chosen.
                return 0;
            }
            const int d = m_draws.front();
            m_draws.pop_front();
            return d;
        });
    }

    std::deque<int> m_draws;
    std::vector<int> m_ranges;
};

} // namespace

TEST_F(PictureChoiceTest, SequentialTable) {
    const Images abc = {"A.jpg", "B.jpg", "C.jpg"};
    // Worked cases with abc: from B at 1 the next is 2 (C), and from C at 2 it wraps to 0. When
    // the current picture is not in the list, the resume value decides: 1 gives 2, 2 gives 0, and
    // both -1 and the out-of-range 7 give 1.
    const Row rows[] = {
        {"B gives C", abc, "B.jpg", -1, true, "C.jpg", 2},
        {"C wraps to A", abc, "C.jpg", -1, true, "A.jpg", 0},
        {"not in the list, resume 1", abc, "http://x/theme.jpg", 1, true, "C.jpg", 2},
        {"first choice after start, stored picture gone", abc, "gone.jpg", -1, true, "B.jpg", 1},
        {"a list of one", {"only.jpg"}, "gone.jpg", -1, true, "only.jpg", 0},
        {"a list of one, current", {"only.jpg"}, "only.jpg", -1, true, "only.jpg", 0},
        {"stored at 3 gives 4", {"a", "b", "c", "d", "e"}, "d", -1, true, "e", 4},
        {"stored at the last gives 0", {"a", "b", "c", "d"}, "d", -1, true, "a", 0},
        {"duplicates: B gives the second A", {"A", "B", "A", "C"}, "B", -1, true, "A", 2},
        {"duplicates: A found first, gives B", {"A", "B", "A", "C"}, "A", 2, true, "B", 1},
        {"case is ignored", {"x.jpg", "c:\\fotos\\mar.jpg", "y.jpg"}, "C:\\Fotos\\Mar.jpg", -1, true, "y.jpg", 2},
        {"stale resume position past the end", abc, "gone.jpg", 7, true, "B.jpg", 1},
        {"resume at the last position", abc, "gone.jpg", 2, true, "A.jpg", 0},
        {"offline: web entry passed over",
         {"http://www.site/a.jpg", "/home/u/b.jpg"},
         "/home/u/b.jpg",
         -1,
         false,
         "/home/u/b.jpg",
         1},
        {"offline: next is web, then local",
         {"/l/a.jpg", "http://www.s/b.jpg", "/l/c.jpg"},
         "/l/a.jpg",
         -1,
         false,
         "/l/c.jpg",
         2},
        {"offline: URL without www. counts as local",
         {"/l/a.jpg", "http://192.0.2.7/b.jpg"},
         "/l/a.jpg",
         -1,
         false,
         "http://192.0.2.7/b.jpg",
         1},
        {"offline: upper-case WWW. counts as local",
         {"/l/a.jpg", "http://WWW.S/b.jpg"},
         "/l/a.jpg",
         -1,
         false,
         "http://WWW.S/b.jpg",
         1},
        {"offline: only web entries, one turn",
         {"http://www.a/1", "http://www.a/2", "http://www.a/3"},
         "http://www.a/2",
         -1,
         false,
         "http://www.a/2",
         1},
        {"online: web entries are fine",
         {"/l/a.jpg", "http://www.s/b.jpg"},
         "/l/a.jpg",
         -1,
         true,
         "http://www.s/b.jpg",
         1},
    };
    for (const Row &r : rows) {
        TConfig cfg;
        cfg.CurrentIMG = r.current;
        cfg.LastImageError = r.resume;
        // Starts at 99 so the checks prove that the choice writes the position, not that it kept
        // the value it was given.
        cfg.CurrentImgPos = 99;
        bool themeTried = false;
        TPictureChoice choice(r.images, cfg);
        EXPECT_EQ(choice.Choose(r.online, "www.site", themeTried), TPictureChoice::ListEntry) << r.what;
        EXPECT_EQ(cfg.CurrentIMG, r.chosen) << r.what;
        EXPECT_EQ(cfg.CurrentImgPos, r.pos) << r.what;
        // The resume value is expected to follow the chosen position, so the next choice can go on
        // from it.
        EXPECT_EQ(cfg.LastImageError, r.pos) << r.what;
    }
}

// With A at both 0 and 2, looking up A finds 0, so A gives B. B at 1 gives the A at 2, whose name
// again finds 0, so C at 3 is never reached.
TEST_F(PictureChoiceTest, DuplicatesNeverReachTheLaterEntries) {
    const Images list = {"A", "B", "A", "C"};
    TConfig cfg;
    cfg.CurrentIMG = "B";
    std::vector<std::string> seen;
    TPictureChoice choice(list, cfg);
    for (int i = 0; i < 6; ++i) {
        bool themeTried = true;
        choice.Choose(false, "", themeTried);
        seen.push_back(cfg.CurrentIMG);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "A", "B", "A", "B"}));
}

TEST_F(PictureChoiceTest, OfflineWalkThroughALargeSetIsOnePass) {
    // 199,000 web entries and one local picture at the end: the walk goes on
    // from each position it chose (a search of the list at every step would
    // take hours here).
    constexpr int kWeb = 199000;
    Images images;
    for (int i = 0; i < kWeb; ++i)
        images.push_back("http://www.site.example/p" + std::to_string(i) + ".jpg");
    images.push_back("/home/u/local.jpg");
    TConfig cfg;
    cfg.CurrentIMG = images[0];
    bool themeTried = true;
    TPictureChoice choice(images, cfg);
    // From position 0 the offline walk passes 198,999 more web entries before it reaches the local
    // one at 199,000.
    EXPECT_EQ(choice.Choose(false, "", themeTried), TPictureChoice::ListEntry);
    EXPECT_EQ(cfg.CurrentIMG, "/home/u/local.jpg");
    EXPECT_EQ(cfg.CurrentImgPos, kWeb);

    // Web entries only: one full turn, back to where it began.
    images.pop_back();
    cfg.CurrentIMG = images[5];
    TPictureChoice webOnly(images, cfg);
    webOnly.Choose(false, "", themeTried);
    // With no local entry, the walk comes back to position 5 and keeps it instead of choosing
    // nothing.
    EXPECT_EQ(cfg.CurrentIMG, images[5]);
    EXPECT_EQ(cfg.CurrentImgPos, 5);
}

TEST_F(PictureChoiceTest, AfterAFailureEachEntryIsTriedOnce) {
    struct Case {
        const char *what;
        Images images;
        int order;
        bool online;
        std::vector<int> failed; // the entries that fail, in the order they are chosen
        std::deque<int> draws;
        std::vector<int> chosen; // the positions chosen after each failure; -1: none left
    };
    const Images five = {"/a", "/b", "/c", "/d", "/e"};
    // Sequential: failures at 3, 4, 0 and 1 give their successors 4, 0, 1 and 2, and once 2 fails
    // no entry is left. In the third case, 4 is drawn three times, but 4 has already failed, so
    // the fourth draw, 0, is taken.
    const Case cases[] = {
        {"sequential: the successors, wrapping", five, 0, true, {3, 4, 0, 1, 2}, {}, {4, 0, 1, 2, -1}},
        {"random: a draw of a tried entry takes an untried one", five, 1, true, {1, 2, 0}, {2, 1, 0, 2, 1}, {2, 0, 4}},
        {"random: the third draw on itself stands only when untried", five, 1, true, {4}, {4, 4, 4, 0}, {0}},
        {"offline: web entries count as tried",
         {"/a", "http://www.s/b", "/c", "http://www.s/d"},
         0,
         false,
         {0, 2},
         {},
         {2, -1}},
        {"online: web entries are tried too", {"/a", "http://www.s/b"}, 0, true, {0, 1}, {}, {1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Draws(c.draws);
        TConfig cfg;
        cfg.Order = c.order;
        // Sized to the list and kept across every failure of one case, so entries tried earlier
        // stay marked.
        TUntriedEntries untried(static_cast<int>(c.images.size()));
        TPictureChoice choice(c.images, cfg);
        std::vector<int> chosen;
        for (const int failed : c.failed) {
            const bool found = choice.ChooseAfterFailure(failed, c.online, untried);
            // -1 records that no entry was left, and the remaining failures are not fed in.
            chosen.push_back(found ? cfg.CurrentImgPos : -1);
            if (!found)
                break;
            EXPECT_EQ(cfg.CurrentIMG, c.images[static_cast<std::size_t>(cfg.CurrentImgPos)]);
            EXPECT_EQ(cfg.LastImageError, cfg.CurrentImgPos);
        }
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST_F(PictureChoiceTest, ThemeServiceFirstOncePerJob) {
    const Images abc = {"A.jpg", "B.jpg", "C.jpg"};
    TConfig cfg;
    cfg.Theme = "Flores do Campo";
    cfg.CurrentIMG = "A.jpg";
    cfg.CurrentImgPos = 0;
    cfg.LastImageError = 0;
    bool themeTried = false;
    TPictureChoice choice(abc, cfg);
    // The host is lower-cased, and the theme name is lower-cased and percent-encoded. The position
    // and resume value stay at 0 because the theme address is not a list entry.
    EXPECT_EQ(choice.Choose(true, "WWW.Muralto.example", themeTried), TPictureChoice::ThemeService);
    EXPECT_TRUE(themeTried);
    EXPECT_EQ(cfg.CurrentIMG, "www.muralto.example/scantheme.php?tmh=flores%20do%20campo");
    EXPECT_EQ(cfg.CurrentImgPos, 0);
    EXPECT_EQ(cfg.LastImageError, 0);
    // A second choice in the same job comes from the list, resuming at 0.
    EXPECT_EQ(choice.Choose(true, "WWW.Muralto.example", themeTried), TPictureChoice::ListEntry);
    EXPECT_EQ(cfg.CurrentIMG, "B.jpg");

    // Offline, or without a theme, the list is used at once.
    for (const auto &[online, theme] : {std::pair{false, "Flores"}, std::pair{true, ""}}) {
        TConfig c2;
        c2.Theme = theme;
        c2.CurrentIMG = "A.jpg";
        bool tried = false;
        TPictureChoice other(abc, c2);
        EXPECT_EQ(other.Choose(online, "h", tried), TPictureChoice::ListEntry) << theme;
        EXPECT_FALSE(tried);
        EXPECT_EQ(c2.CurrentIMG, "B.jpg");
    }
}

TEST_F(PictureChoiceTest, ThemeServiceAddressEncodesTheName) {
    const struct {
        const char *host, *theme, *address;
    } cases[] = {
        {"www.muralto.example", "Flores do Campo", "www.muralto.example/scantheme.php?tmh=flores%20do%20campo"},
        {"www.muralto.example", "\xC3\x81gua Viva", "www.muralto.example/scantheme.php?tmh=%C3%81gua%20viva"},
        {"www.muralto.example", "A & B", "www.muralto.example/scantheme.php?tmh=a%20%26%20b"},
        {"127.0.0.1:8080", "x?y#z=1/2", "127.0.0.1:8080/scantheme.php?tmh=x%3Fy%23z%3D1%2F2"},
        {"www.muralto.example", "Mar_azul-2.0~", "www.muralto.example/scantheme.php?tmh=mar_azul-2.0~"},
        {"www.muralto.example", "50%", "www.muralto.example/scantheme.php?tmh=50%25"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(ThemeServiceAddress(k.host, k.theme), k.address) << k.theme;
}

TEST_F(PictureChoiceTest, EmptyListChoosesNothing) {
    const Images none;
    for (bool online : {false, true}) {
        TConfig cfg;
        cfg.CurrentIMG = "old.jpg";
        cfg.CurrentImgPos = 3;
        cfg.LastImageError = 3;
        cfg.Theme = "Mar"; // tried already, or offline
        // Online the theme counts as already tried; offline the flag is false, but the theme is
        // not used offline. In both cases the empty list leaves all three values untouched.
        bool themeTried = online;
        TPictureChoice choice(none, cfg);
        EXPECT_EQ(choice.Choose(online, "h", themeTried), TPictureChoice::Nothing) << online;
        EXPECT_EQ(cfg.CurrentIMG, "old.jpg");
        EXPECT_EQ(cfg.CurrentImgPos, 3);
        EXPECT_EQ(cfg.LastImageError, 3);
    }
    // With the theme service still to try, an empty list does not matter.
    TConfig cfg;
    cfg.Theme = "Mar";
    bool themeTried = false;
    TPictureChoice choice(none, cfg);
    // Online with the theme untried, the theme service is chosen before the list is looked at.
    EXPECT_EQ(choice.Choose(true, "h", themeTried), TPictureChoice::ThemeService);
}

TEST_F(PictureChoiceTest, RandomOrderWithScriptedDraws) {
    const struct {
        const char *what;
        Images images;
        std::string current;
        std::deque<int> draws;
        std::string chosen;
        std::size_t drawsMade;
    } rows[] = {
        {"first draw differs", {"a", "b", "c", "d"}, "b", {3}, "d", 1},
        {"first equals, second differs", {"a", "b", "c", "d"}, "b", {1, 0}, "a", 2},
        {"two equal, third differs", {"a", "b", "c", "d"}, "b", {1, 1, 2}, "c", 3},
        {"three equal: the third stands", {"a", "b"}, "a", {0, 0, 0}, "a", 3},
        {"the last position can be drawn", {"a", "b", "c"}, "a", {2}, "c", 1},
        {"one entry: always that entry", {"only"}, "only", {0, 0, 0}, "only", 3},
    };
    for (const auto &r : rows) {
        Draws(r.draws);
        TConfig cfg;
        cfg.Order = 1;
        cfg.CurrentIMG = r.current;
        bool themeTried = true;
        TPictureChoice choice(r.images, cfg);
        choice.Choose(true, "h", themeTried);
        EXPECT_EQ(cfg.CurrentIMG, r.chosen) << r.what;
        // m_ranges holds one entry per draw made, each being the range that draw asked for.
        EXPECT_EQ(m_ranges.size(), r.drawsMade) << r.what;
        for (int range : m_ranges)
            EXPECT_EQ(range, static_cast<int>(r.images.size())) << r.what;
    }
}

TEST_F(PictureChoiceTest, RandomOrderOfflineSkipsWebEntries) {
    // The first draw lands on a web entry; offline, the choice draws again
    // from there.
    Draws({1, 2});
    TConfig cfg;
    cfg.Order = 1;
    cfg.CurrentIMG = "/l/a.jpg";
    bool themeTried = false;
    cfg.Theme = "Mar";
    const Images list = {"/l/a.jpg", "http://www.s/b.jpg", "/l/c.jpg"};
    TPictureChoice choice(list, cfg);
    EXPECT_EQ(choice.Choose(false, "h", themeTried), TPictureChoice::ListEntry);
    EXPECT_FALSE(themeTried) << "offline, the theme service is not chosen";
    EXPECT_EQ(cfg.CurrentIMG, "/l/c.jpg");
    // The resume value is the chosen position 2, not the web entry at 1 that was drawn first.
    EXPECT_EQ(cfg.LastImageError, 2);
}

TEST_F(PictureChoiceTest, RandomDrawsDifferWithoutAScript) {
    // Many choices in one clock tick still spread over the list.
    Images list;
    for (int i = 0; i < 50; ++i)
        list.push_back(Numbered("p", i));
    TConfig cfg;
    cfg.Order = 1;
    cfg.CurrentIMG = "p0";
    std::vector<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        bool themeTried = true;
        // A new TPictureChoice each pass over the same cfg, so each choice starts from the picture
        // the previous pass chose.
        TPictureChoice(list, cfg).Choose(true, "h", themeTried);
        seen.push_back(cfg.CurrentIMG);
    }
    std::sort(seen.begin(), seen.end());
    // More than 5 distinct pictures among 20 choices from a list of 50.
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 5);
}
