/*
 * Tests the image set file, where each entry is one line of a flag, a bar and the entry's text,
 * written with CR LF and read back under any line break form. SaveImageSet writes a set and
 * LoadImageSet reads it back. Reading goes through ReadImageSetLines, which splits the raw lines,
 * and ParseImageSetLine, which turns one line into an entry. CheckedImageLines is the agent's
 * reading of those same lines, and ReadImageSetEntries is the console's reading, which keeps the
 * entries that come before a bad line. Lines and files beyond the limits are refused with
 * EImageSetTooLarge, and entries a save cannot hold raise EFCreateError and leave the old file as
 * it was. Tests that check the last error set it to zero first, so only the call under test can
 * have set it.
 */
#include "shared/ImageSetFile.h"

#include "tests/support/TempDir.h"

#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace platform;
using testing_support::TempDir;

namespace {

// With MURALTO_FIXTURES unset the path is rooted at /imagesets/, so the tests that use fixtures
// find no file rather than reading some other folder.
std::string Fixture(const std::string &name) {
    const char *folder = std::getenv("MURALTO_FIXTURES");
    return std::string(folder ? folder : "") + "/imagesets/" + name;
}

} // namespace

TEST(ImageSetFile, WritesFlagBarTextAndCrLfPerEntry) {
    TempDir dir;
    const std::vector<TImageSetEntry> set = {
        {"/home/u/lake.jpg", true}, {"/home/u/sky.bmp", false}, {"http://www.example.com/a.jpg", true}};
    // Local paths and web addresses are written the same way: "1|" or "0|", the text as it stands,
    // then CR LF.
    SaveImageSet(dir.File("a.mrl"), set);
    EXPECT_EQ(dir.Read("a.mrl"), "1|/home/u/lake.jpg\r\n0|/home/u/sky.bmp\r\n1|http://www.example.com/a.jpg\r\n");

    // An empty set writes zero bytes, and an empty file loads as no entries rather than one blank
    // entry.
    SaveImageSet(dir.File("empty.mrl"), {});
    EXPECT_EQ(dir.Read("empty.mrl"), "");
    EXPECT_TRUE(LoadImageSet(dir.File("empty.mrl")).empty());
}

TEST(ImageSetFile, ReadsEveryLineBreakForm) {
    const std::vector<TImageSetEntry> expected = {{"a.jpg", true}, {"b.jpg", false}, {"c.jpg", true}};
    // All five forms must give the same three entries, including files that mix break forms and
    // files whose last line has no break.
    const char *forms[] = {
        "1|a.jpg\r\n0|b.jpg\r\n1|c.jpg\r\n", // Windows
        "1|a.jpg\n0|b.jpg\n1|c.jpg\n",       // Unix
        "1|a.jpg\r0|b.jpg\r1|c.jpg\r",       // old Mac
        "1|a.jpg\r\n0|b.jpg\n1|c.jpg",       // mixed, last line without a break
        "1|a.jpg\r0|b.jpg\r\n1|c.jpg",
    };
    TempDir dir;
    for (const char *bytes : forms) {
        dir.Write("s.mrl", bytes);
        EXPECT_EQ(LoadImageSet(dir.File("s.mrl")), expected) << bytes;
    }
}

TEST(ImageSetFile, SplitsLinesLikeAListsText) {
    using V = std::vector<std::string>;
    // An empty text has no lines, and a final break does not add an empty line: "\r\n" alone is
    // one empty line.
    EXPECT_EQ(SplitImageSetLines(""), V{});
    EXPECT_EQ(SplitImageSetLines("\r\n"), V{""});
    EXPECT_EQ(SplitImageSetLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    // CR LF is the only two-byte break, so LF followed by CR closes two lines and leaves an empty
    // one between them.
    EXPECT_EQ(SplitImageSetLines("a\n\rb"), (V{"a", "", "b"})) << "LF then CR is two breaks";
}

TEST(ImageSetFile, ParsesFlagsAndCutsAtTheSecondBar) {
    struct Case {
        const char *line;
        const char *text;
        bool checked;
    };
    // Only a flag of exactly "1" reads as checked; "2", "x", an empty flag and "11" all read as
    // unchecked and do not fail. The text stops at a second bar, and spaces inside it are kept.
    const Case cases[] = {
        {"1|a.jpg", "a.jpg", true},      {"0|a.jpg", "a.jpg", false},
        {"2|a.jpg", "a.jpg", false},     {"x|a.jpg", "a.jpg", false},
        {"|a.jpg", "a.jpg", false},      {"11|a.jpg", "a.jpg", false},
        {"1|a.jpg|tail", "a.jpg", true}, {"1| spaced name .jpg", " spaced name .jpg", true},
    };
    for (const Case &k : cases) {
        const TImageSetEntry e = ParseImageSetLine(k.line);
        EXPECT_EQ(e.Text, k.text) << k.line;
        EXPECT_EQ(e.Checked, k.checked) << k.line;
    }
}

TEST(ImageSetFile, MalformedLinesRaiseAListError) {
    // These lines must fail: no bar, empty text after the bar, and the empty text before a second
    // bar in "1||a.jpg".
    for (const char *line : {"", "1", "no bar at all", "1|", "0|", "|", "1||a.jpg"}) {
        try {
            ParseImageSetLine(line);
            // ADD_FAILURE rather than FAIL, so the loop still checks the lines that come after an
            // accepted one.
            ADD_FAILURE() << "accepted: \"" << line << "\"";
        } catch (const EListError &e) {
            EXPECT_STREQ(e.ClassName(), "EListError");
        }
    }
}

TEST(ImageSetFile, ALoadStopsAtTheFirstBadLine) {
    // The fixture has four lines; the second parses and the third does not, so a load throws
    // instead of skipping the bad line.
    EXPECT_THROW(LoadImageSet(Fixture("bad-third-line.mrl")), EListError);
    const auto lines = ReadImageSetLines(Fixture("bad-third-line.mrl"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NO_THROW(ParseImageSetLine(lines[1]));
    EXPECT_THROW(ParseImageSetLine(lines[2]), EListError);
}

TEST(ImageSetFile, ReadsASetWrittenOnWindows) {
    const std::vector<TImageSetEntry> expected = {
        {"C:\\Imagens\\Pôr do sol.jpg", true},
        {"C:\\Imagens\\Coração – praia.bmp", false},
        {"http://www.example.com/fête.jpg", true},
    };
    // The expected texts are UTF-8 with accents and an en dash, so the loader must give back UTF-8
    // and keep the backslashes as they are.
    EXPECT_EQ(LoadImageSet(Fixture("windows-1252.mrl")), expected);
}

TEST(ImageSetFile, Utf8StaysUtf8AndAByteOrderMarkIsDropped) {
    TempDir dir;
    // The byte order mark sits right before the first flag, so unless it is dropped the first
    // line's flag is not "1" and the entry would read as unchecked.
    dir.Write("u.mrl", "\xEF\xBB\xBF"
                       "1|/home/u/Pôr do sol.jpg\n0|/home/u/fête.jpg\n");
    const std::vector<TImageSetEntry> expected = {{"/home/u/Pôr do sol.jpg", true}, {"/home/u/fête.jpg", false}};
    EXPECT_EQ(LoadImageSet(dir.File("u.mrl")), expected);
}

TEST(ImageSetFile, UnreadableFileRaisesOpenErrorWithLastError) {
    TempDir dir;
    SetLastError(0);
    // The last error was zeroed just before, so the not-found code can only come from this read.
    EXPECT_THROW(ReadImageSetLines(dir.File("missing.mrl")), EFOpenError);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND_CODE);
    EXPECT_THROW(ReadImageSetLines(dir.Folder()), EFOpenError) << "a folder is no set file";
    SetLastError(0);
}

TEST(ImageSetFile, AgentTakesLinesHoldingOneBarWithoutTheirFirstTwoCharacters) {
    // The agent keeps each line that holds "1|" anywhere, with its index, and drops the first two
    // characters, not bytes. Index 1 is skipped because it has no "1|". Index 3 is kept because
    // "1|" appears inside its address. "ê1|ünicode.jpg" keeps "|ünicode.jpg", and "1|" keeps an
    // empty text.
    const std::vector<std::string> lines = {"1|C:\\a.jpg",    "0|C:\\b.jpg", "1|D:\\x&y.jpg", "0|http://h/q?a=1|b.jpg",
                                            "ê1|ünicode.jpg", "1|"};
    const std::vector<TCheckedImageLine> expected = {
        {0, "C:\\a.jpg"}, {2, "D:\\x&y.jpg"}, {3, "http://h/q?a=1|b.jpg"}, {4, "|ünicode.jpg"}, {5, ""}};
    EXPECT_EQ(CheckedImageLines(lines), expected);
}

TEST(ImageSetFile, ConsoleAndAgentAgreeOnWellFormedFiles) {
    TempDir dir;
    const std::vector<TImageSetEntry> set = {
        {"/home/u/a.jpg", true}, {"/home/u/b.jpg", false}, {"http://www.example.com/p/c.jpg", true}};
    SaveImageSet(dir.File("s.mrl"), set);
    EXPECT_EQ(LoadImageSet(dir.File("s.mrl")), set);
    const std::vector<TCheckedImageLine> checked = {{0, "/home/u/a.jpg"}, {2, "http://www.example.com/p/c.jpg"}};
    // On a well-formed file the agent picks exactly the checked entries, at indices 0 and 2, with
    // the same texts the console loads.
    EXPECT_EQ(CheckedImageLines(ReadImageSetLines(dir.File("s.mrl"))), checked);
}

TEST(ImageSetFile, EntriesTheFileCannotHold) {
    EXPECT_TRUE(IsValidImageSetEntry("/home/u/a b.jpg"));
    // A bar, CR or LF would split or cut the line the entry is written on, and an empty text would
    // make a line that ParseImageSetLine refuses.
    for (const char *bad : {"", "a|b.jpg", "a\nb.jpg", "a\rb.jpg"})
        EXPECT_FALSE(IsValidImageSetEntry(bad)) << bad;

    TempDir dir;
    dir.Write("s.mrl", "1|/home/u/old.jpg\r\n");
    // The refused save must leave the earlier content byte for byte.
    EXPECT_THROW(SaveImageSet(dir.File("s.mrl"), {{"/home/u/a|b.jpg", true}}), EFCreateError);
    EXPECT_EQ(dir.Read("s.mrl"), "1|/home/u/old.jpg\r\n");
}

TEST(ImageSetFile, SetsAndLinesBeyondTheLimitsAreRefusedAndTheLimitsThemselvesRead) {
    TempDir dir;
    const std::string longest(MaxImageSetLineLength - 2, 'a');
    // Two-byte characters: the line limit counts characters.
    std::string accented;
    // Each "é" is two bytes, so this line has about twice as many bytes as the longest ASCII line
    // and must still fit, because the limit counts characters.
    for (std::size_t i = 0; i < MaxImageSetLineLength - 2; ++i)
        accented += "é";
    // A file of exactly the largest size, in lines of the longest length and
    // two shorter ones that fill it up.
    const std::size_t longestLine = MaxImageSetLineLength + 2;
    std::string largest;
    std::size_t largestLines = 0;
    // The loop stops while two more longest lines would not fit, so the rest lies between one and
    // two longest lines. Split in halves, for example 9 into 4 and 5, two "1|" lines of exactly
    // those sizes fill the file to the limit.
    for (; largest.size() + 2 * longestLine <= MaxImageSetFileSize; ++largestLines)
        largest += "0|" + longest + "\r\n";
    const std::size_t rest = MaxImageSetFileSize - largest.size();
    for (const std::size_t line : {rest / 2, rest - rest / 2}) {
        largest += "1|" + std::string(line - 4, 'b') + "\r\n";
        ++largestLines;
    }
    ASSERT_EQ(largest.size(), MaxImageSetFileSize);
    struct Case {
        const char *name;
        std::string bytes;
        std::size_t lines; // read; 0 when refused
        std::string reason;
    };
    // A single extra character past the limit is enough to refuse a line or a file. The reason
    // gives the 1-based line number, and a last line with no break is measured too.
    const Case cases[] = {
        {"the longest line", "1|" + longest + "\r\n", 1, ""},
        {"the longest line of accented letters", "1|" + accented + "\r\n", 1, ""},
        {"the largest file", largest, largestLines, ""},
        {"a line too long", "1|/a.jpg\r\n0|/b.jpg\r\n1|" + longest + "x\r\n", 0,
         "a linha 3 tem mais de 8192 caracteres."},
        {"a last line too long without a line break", "1|" + longest + "é", 0,
         "a linha 1 tem mais de 8192 caracteres."},
        {"a file too large", largest + "1|/a.jpg\r\n", 0, "ele tem mais de 32 MB."},
    };
    for (const Case &k : cases) {
        dir.Write("s.mrl", k.bytes);
        SetLastError(0);
        try {
            const std::vector<std::string> lines = ReadImageSetLines(dir.File("s.mrl"));
            EXPECT_EQ(lines.size(), k.lines) << k.name;
            EXPECT_TRUE(k.reason.empty()) << k.name << ": read";
        } catch (const EImageSetTooLarge &e) {
            // The message puts the file path in quotes before the reason, and the last error is
            // set to the invalid-data code.
            EXPECT_EQ(std::string(e.what()),
                      "O arquivo de imagens \"" + dir.File("s.mrl") + "\" não pode ser carregado: " + k.reason)
                << k.name;
            EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA_CODE) << k.name;
            EXPECT_EQ(k.lines, 0u) << k.name << ": refused";
        }
        // The console's reading refuses the same files.
        if (k.lines == 0) {
            // ReadImageSetEntries refuses the same files and throws instead of returning partial
            // entries.
            EXPECT_THROW(ReadImageSetEntries(dir.File("s.mrl")), EImageSetTooLarge) << k.name;
        }
    }
    SetLastError(0);
}

TEST(ImageSetFile, TheConsoleNeverWritesASetBeyondTheLimits) {
    const std::string longest(MaxImageSetLineLength - 2, 'a');
    // The longest storable text is the line limit minus 2, since the flag and bar take two
    // characters.
    EXPECT_TRUE(IsValidImageSetEntry(longest));
    EXPECT_FALSE(IsValidImageSetEntry(longest + "a"));
    TempDir dir;
    dir.Write("s.mrl", "1|/home/u/old.jpg\r\n");
    EXPECT_THROW(SaveImageSet(dir.File("s.mrl"), {{longest + "a", true}}), EFCreateError);
    // Entries of the longest length, a few more than the largest file holds.
    const std::vector<TImageSetEntry> tooMany(MaxImageSetFileSize / (MaxImageSetLineLength + 2) + 1, {longest, true});
    EXPECT_THROW(SaveImageSet(dir.File("s.mrl"), tooMany), EFCreateError);
    EXPECT_EQ(dir.Read("s.mrl"), "1|/home/u/old.jpg\r\n");
    const std::vector<TImageSetEntry> fits(tooMany.begin(), tooMany.end() - 1);
    SaveImageSet(dir.File("s.mrl"), fits);
    // One entry fewer is saved and loads back with the same count, so the writer's limits are no
    // stricter than the reader's.
    EXPECT_EQ(LoadImageSet(dir.File("s.mrl")).size(), fits.size()) << "what it writes is read again";
}

TEST(ImageSetFile, TheConsolesReadingKeepsTheEntriesBeforeABadLine) {
    TempDir dir;
    dir.Write("s.mrl", "1|/a.jpg\r\n0|/b.jpg\r\nsem marca\r\n1|/c.jpg\r\n");
    // The third line has no bar. ReadImageSetEntries keeps the two entries before it, stores the
    // error as an exception_ptr and does not throw, and drops the entry after it.
    const TImageSetEntries read = ReadImageSetEntries(dir.File("s.mrl"));
    EXPECT_EQ(read.entries, (std::vector<TImageSetEntry>{{"/a.jpg", true}, {"/b.jpg", false}}));
    ASSERT_TRUE(read.badLine);
    EXPECT_THROW(std::rethrow_exception(read.badLine), EListError);
    dir.Write("s.mrl", "1|/a.jpg\r\n");
    // A file with no bad line leaves badLine empty.
    EXPECT_FALSE(ReadImageSetEntries(dir.File("s.mrl")).badLine);
}

TEST(ImageSetFile, AFailedSaveLeavesTheOldSet) {
    TempDir dir;
    // A save into a folder that does not exist must fail and set a nonzero last error.
    EXPECT_THROW(SaveImageSet(dir.File("no/such/folder/s.mrl"), {{"a.jpg", true}}), EFCreateError);
    EXPECT_NE(GetLastError(), 0);

    dir.Write("ro.mrl", "1|/home/u/old.jpg\r\n");
    ::chmod(dir.File("ro.mrl").c_str(), 0444);
    EXPECT_THROW(SaveImageSet(dir.File("ro.mrl"), {{"/home/u/new.jpg", true}}), EFCreateError);
    EXPECT_EQ(dir.Read("ro.mrl"), "1|/home/u/old.jpg\r\n");

    // A save replaces the file whole and leaves no temporary file behind.
    dir.Write("s.mrl", "1|/home/u/a-much-longer-old-entry.jpg\r\n0|/home/u/more.jpg\r\n");
    // The new content is shorter than the old, so leftover tail bytes would show up in the file
    // read back.
    SaveImageSet(dir.File("s.mrl"), {{"/home/u/n.jpg", false}});
    EXPECT_EQ(dir.Read("s.mrl"), "0|/home/u/n.jpg\r\n");
    int files = 0;
    for ([[maybe_unused]] const auto &f : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    // Only ro.mrl and s.mrl remain; the failed save into a missing folder created nothing.
    EXPECT_EQ(files, 2);
    SetLastError(0);
}
