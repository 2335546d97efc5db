/*
 * Checks that LocalPictureFile maps a picture URL to a path in a folder, built from the text after
 * the last '/' or from the whole URL when there is none, and returns an empty string for names it
 * refuses. The table shows which names are refused: empty names, "." and "..", backslash paths,
 * embedded zero bytes, the listed program file names in any letter case, and an existing
 * executable file.
 */
#include "shared/LocalPictureName.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::TempDir;

TEST(LocalPictureName, HostileAndOwnNamesAreRefused) {
    TempDir dir;
    dir.Write("muralto-helper", "#!/bin/sh\n");
    // The helper is made executable, and its URL is expected to be refused, while the plain
    // existing old-banner.gif is accepted.
    chmod(dir.File("muralto-helper").c_str(), 0755);
    dir.Write("old-banner.gif", "GIF");
    const std::string folder = dir.Folder();
    // The zero-byte case is built with an explicit length so the embedded zero stays in the
    // string.
    struct Case {
        std::string url;
        bool refused;
    } cases[] = {
        {"http://site/imagens/banner.gif", false},
        {"http://site/imagens/old-banner.gif", false}, // an existing picture is overwritten in place
        {"banner.gif", false},
        {"http://site/imagens/", true},
        {"", true},
        {"http://site/.", true},
        {"http://site/..", true},
        {"http://site/a\\..\\..\\muralto.xml", true},
        {std::string("http://site/a\0b.gif", 20), true},
        {"http://site/muralto.xml", true},
        {"http://site/MURALTO.XML", true},
        {"http://site/wallpaper.bmp", true},
        {"http://site/muralto.hlp", true},
        {"http://site/lang_english.xml", true},
        {"http://site/LangPT.XML", true},
        {"http://site/minhas.mrl", true},
        {"http://site/muralto", true},
        {"http://site/Trayvo", true},
        {"http://site/muralto-helper", true},
        {"http://site/mylang.xml", false},
    };
    for (const auto &c : cases) {
        const std::string file = LocalPictureFile(folder, c.url);
        // Accepted names are expected appended directly to folder, with no separator added, so
        // "banner.gif" gives folder + "banner.gif".
        if (c.refused)
            EXPECT_EQ(file, "") << c.url;
        else
            EXPECT_EQ(file, folder + c.url.substr(c.url.rfind('/') == std::string::npos ? 0 : c.url.rfind('/') + 1))
                << c.url;
    }
}
