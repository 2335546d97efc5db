/*
 * Checks that ExtractUrlFileName returns the text after the last "/", with any query included. It
 * returns the whole text when there is no "/", and empty text when the text ends in "/".
 */
#include "shared/ShareMisc.h"

#include <gtest/gtest.h>

TEST(ShareMisc, ExtractUrlFileName) {
    const std::pair<const char *, const char *> cases[] = {
        {"http://www.muralto.example/img/banner.gif", "banner.gif"},
        {"http://h/a/b.php?x=1", "b.php?x=1"},
        {"http://h/a.php?u=x/y.gif", "y.gif"}, // a "/" in the query counts like any other
        {"banner.gif", "banner.gif"},
        {"C:\\pics\\a.jpg", "C:\\pics\\a.jpg"}, // only "/" separates
        {"http://h/dir/", ""},
        {"", ""},
        {"/", ""},
    };
    for (const auto &[url, name] : cases)
        EXPECT_EQ(ExtractUrlFileName(url), name) << url;
}
