/*
 * Tests the mail-sharing helpers with table-driven cases. MailServerOf derives the SMTP host and
 * user from an address, and FallbackMailHost builds a mail host from a site name. The tests also
 * check IsHttpAddress on picture paths, CheckPictureFile on attachments, and SplitMailLines on
 * message text. Each case streams its input into the failure message, so a failing row names
 * itself.
 */
#include "console/MailShare.h"
#include "platform/net/WebAddress.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TempDir;

TEST(MailShare, ServerAndUserNameComeFromTheAddress) {
    struct Case {
        const char *address, *host, *user;
    };
    // The address splits at the first '@' only: "a@b@c" gives user "a" and host "smtp.b@c". Text
    // without '@' serves as both user and domain, and empty text gives "smtp.".
    const Case cases[] = {
        {"ana@D", "smtp.D", "ana"}, {"ana.silva@exemplo.com.br", "smtp.exemplo.com.br", "ana.silva"},
        {"ana", "smtp.ana", "ana"}, {"a@b@c", "smtp.b@c", "a"},
        {"", "smtp.", ""},
    };
    for (const Case &c : cases) {
        const TMailServer server = MailServerOf(c.address);
        EXPECT_EQ(server.Host, c.host) << c.address;
        EXPECT_EQ(server.UserID, c.user) << c.address;
    }
}

TEST(MailShare, FallbackServerReplacesOnlyALeadingWwwLabel) {
    struct Case {
        const char *site, *mailprot, *host;
    };
    const Case cases[] = {
        {"www.muralto.example", "smtp", "smtp.muralto.example"},
        {"WWW.Muralto.example", "mail", "mail.Muralto.example"},
        {"www.wwwsite.example", "smtp", "smtp.wwwsite.example"},
        {"site.www.example", "smtp", "site.www.example"},
        {"wwwsite.example", "smtp", "wwwsite.example"},
        {"www.muralto.example:8080", "smtp", "smtp.muralto.example"},
        {"www.muralto.example", "", "muralto.example"},
        {"", "smtp", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FallbackMailHost(c.site, c.mailprot), c.host) << c.site << " / " << c.mailprot;
}

TEST(MailShare, WebPicturesAreThoseWithAWebScheme) {
    const std::pair<const char *, bool> cases[] = {
        {"http://www.example.com/a.jpg", true}, {"https://imagens.example.com/a.jpg", true},
        {"HTTP://EXAMPLE.COM/A.JPG", true},     {"http://example.com/a.jpg", true},
        {"www.example.com/a.jpg", false},       {"/home/ana/http://www.x/a.jpg", false},
        {"ftp://example.com/a.jpg", false},     {"", false},
    };
    for (const auto &[text, web] : cases)
        EXPECT_EQ(platform::IsHttpAddress(text), web) << text;
}

TEST(MailShare, OnlyExistingPictureFilesWithinTheLimitAreAttached) {
    TempDir dir;
    dir.Write("foto.jpg", "JPEG");
    dir.Write("FOTO2.JPEG", "JPEG");
    dir.Write("notas.txt", "texto");
    dir.Write("foto.jpg.sh", "#!/bin/sh");
    dir.Write("grande.bmp", "");
    // This file is one byte over 10 MiB, while limite.bmp is exactly 10 MiB and passes, so the
    // limit is inclusive.
    std::filesystem::resize_file(dir.File("grande.bmp"), 10 * 1024 * 1024 + 1);
    dir.Write("limite.bmp", "");
    std::filesystem::resize_file(dir.File("limite.bmp"), 10 * 1024 * 1024);
    // A directory with a picture extension counts as missing, not as a picture.
    std::filesystem::create_directory(dir.File("pasta.jpg"));
    const std::vector<std::string> extensions = {"jpg", "JPEG", "bmp", "php"};
    // "foto.jpg.sh" is rejected, so only the final extension is compared.
    const std::pair<std::string, TPictureFileCheck> cases[] = {
        {dir.File("foto.jpg"), TPictureFileCheck::pfOk},
        {dir.File("FOTO2.JPEG"), TPictureFileCheck::pfOk},
        {dir.File("limite.bmp"), TPictureFileCheck::pfOk},
        {dir.File("nada.jpg"), TPictureFileCheck::pfMissing},
        {dir.File("pasta.jpg"), TPictureFileCheck::pfMissing},
        {"", TPictureFileCheck::pfMissing},
        {dir.File("notas.txt"), TPictureFileCheck::pfNotPicture},
        {dir.File("foto.jpg.sh"), TPictureFileCheck::pfNotPicture},
        {dir.File("grande.bmp"), TPictureFileCheck::pfTooLarge},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(CheckPictureFile(path, extensions), expected) << path;
    // An empty extension list rejects every file, even an existing JPEG.
    EXPECT_EQ(CheckPictureFile(dir.File("foto.jpg"), {}), TPictureFileCheck::pfNotPicture);
}

TEST(MailShare, TextSplitsAtEveryKindOfLineBreak) {
    // "\r\n" counts as one break, while lone "\r" and "\n" each break too.
    EXPECT_EQ(SplitMailLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Two "\r" in a row yield an empty line between them.
    EXPECT_EQ(SplitMailLines("a\r\r b"), (std::vector<std::string>{"a", "", " b"}));
    // Empty text still gives one empty line, and a trailing break adds a final empty line.
    EXPECT_EQ(SplitMailLines(""), std::vector<std::string>{""});
    EXPECT_EQ(SplitMailLines("a\n"), (std::vector<std::string>{"a", ""}));
}
