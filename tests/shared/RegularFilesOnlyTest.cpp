#include "tests/support/TempDir.h"

#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/MemoryStream.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/JPEGImage.h"
#include "shared/ImageSetFile.h"
#include "shared/LanguageDocument.h"
#include "shared/xml_def.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testing_support::TempDir;

namespace {

struct Reader {
    const char *name;
    std::function<void(const std::string &)> read;
};

const std::vector<Reader> &Readers() {
    static const std::vector<Reader> readers = {
        {"image set", [](const std::string &p) { LoadImageSet(p); }},
        {"settings document", [](const std::string &p) { LoadSettingsDocument(p); }},
        {"language document", [](const std::string &p) { LoadLanguageDocument(p); }},
        {"jpeg", [](const std::string &p) { TJPEGImage().LoadFromFile(p); }},
        {"bitmap", [](const std::string &p) { TBitmap().LoadFromFile(p); }},
        {"memory stream", [](const std::string &p) { TMemoryStream().LoadFromFile(p); }},
    };
    return readers;
}

struct Failure {
    int code = -1; // -1 when the read succeeds
    std::string text;
};

// How the read fails; a read that is still blocked after a few seconds is
// released and reported.
Failure ErrorOfRead(const Reader &reader, const std::string &path, const std::string &fifoToRelease, bool &blocked) {
    auto result = std::async(std::launch::async, [&] {
        try {
            reader.read(path);
            return Failure{};
        } catch (const std::exception &e) {
            return Failure{ErrorCodeOf(e), e.what()};
        }
    });
    blocked = result.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    if (blocked && !fifoToRelease.empty()) {
        const int fd = ::open(fifoToRelease.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return result.get();
}

} // namespace

TEST(RegularFilesOnly, EveryReaderRefusesAnythingButARegularFileAtOnce) {
    TempDir dir;
    const std::string fifo = (dir.Path() / "picture.jpg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir.Path() / "folder.mrl").string();
    std::filesystem::create_directory(folder);
    const std::string linkToFifo = (dir.Path() / "link.xml").string();
    std::filesystem::create_symlink(fifo, linkToFifo);
    struct Kind {
        const char *what;
        std::string path;
    };
    const Kind kinds[] = {{"fifo", fifo}, {"folder", folder}, {"device", "/dev/null"}, {"link to a fifo", linkToFifo}};
    for (const Reader &reader : Readers())
        for (const Kind &kind : kinds) {
            bool blocked = false;
            const Failure failure = ErrorOfRead(reader, kind.path, fifo, blocked);
            EXPECT_FALSE(blocked) << reader.name << " blocked on a " << kind.what;
            EXPECT_EQ(failure.code, ERROR_FILE_NOT_FOUND_CODE) << reader.name << " of a " << kind.what;
            // Said as it is, not as a missing file.
            EXPECT_NE(failure.text.find("Not a regular file"), std::string::npos)
                << reader.name << " of a " << kind.what << ": " << failure.text;
            EXPECT_EQ(failure.text.find("No such file"), std::string::npos) << reader.name << ": " << failure.text;
        }
}

TEST(RegularFilesOnly, AMissingFileIsStillMissing) {
    TempDir dir;
    for (const Reader &reader : Readers()) {
        bool blocked = false;
        const Failure failure = ErrorOfRead(reader, (dir.Path() / "gone.jpg").string(), "", blocked);
        EXPECT_EQ(failure.code, ERROR_FILE_NOT_FOUND_CODE) << reader.name;
        EXPECT_NE(failure.text.find("No such file or directory"), std::string::npos)
            << reader.name << ": " << failure.text;
    }
}

TEST(RegularFilesOnly, ALinkToARegularFileIsRead) {
    TempDir dir;
    const std::string set = (dir.Path() / "real.mrl").string();
    dir.Write("real.mrl", "1|/home/u/a.jpg\r\n");
    const std::string link = (dir.Path() / "link.mrl").string();
    std::filesystem::create_symlink(set, link);
    const auto entries = LoadImageSet(link);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Text, "/home/u/a.jpg");
}
