/*
 * These tests check TVersionInfo against a version block registered in the process. With nullptr
 * registered, the program file reports size 0 and no info. With a block registered, only
 * ProgramFile() has one, and VerQueryValue matches the language code and key names whatever their
 * letter case.
 */
#include "platform/VersionInfo.h"
#include "platform/AppPath.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(VersionInfo, ProgramWithoutResourceYieldsNothing) {
    RegisterVersionResource(nullptr);
    EXPECT_EQ(TVersionInfo::GetFileVersionInfoSize(ProgramFile()), 0u);
    EXPECT_FALSE(TVersionInfo::GetFileVersionInfo(ProgramFile()).has_value());
}

TEST(VersionInfo, QueriesTheRegisteredBlockWithoutRegardToCase) {
    // The block is static so that the registered pointer stays valid until registration is reset
    // at the end.
    static const VersionResource resource{"1.2.3.4",
                                          {{"041604E4", {{"OriginalFilename", "x.exe"}, {"FileVersion", "1.2.3.4"}}}}};
    RegisterVersionResource(&resource);
    EXPECT_GT(TVersionInfo::GetFileVersionInfoSize(ProgramFile()), 0u);
    EXPECT_EQ(TVersionInfo::GetFileVersionInfoSize("/bin/sh"), 0u); // another file has none
    const auto info = TVersionInfo::GetFileVersionInfo(ProgramFile());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->VerQueryValue("\\StringFileInfo\\041604E4\\OriginalFileName"), "x.exe");
    EXPECT_EQ(info->VerQueryValue("\\StringFileInfo\\041604e4\\FileVersion"), "1.2.3.4");
    // A different language code or an unknown key gives no value rather than an empty one.
    EXPECT_FALSE(info->VerQueryValue("\\StringFileInfo\\040904E4\\FileVersion").has_value());
    EXPECT_FALSE(info->VerQueryValue("\\StringFileInfo\\041604E4\\Comments").has_value());
    RegisterVersionResource(nullptr);
}
