#pragma once
// A console on the test site (NetworkFixture) whose desktop hand-over goes to
// an X server of the test's own, with the progress window the program block
// would create, and helpers to pick a picture the way the user does.

#include "tests/console/NetworkFixture.h"

#include "tests/support/Pictures.h"
#include "tests/support/PrivateXServer.h"

#include "platform/desktop/DesktopWallpaper.h"
#include "platform/picture/Bitmap.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Variant.h"
#include "shared/Unt_Progress.h"
#include "shared/WinRegistry.h"

#include <QListWidgetItem>
#include <QTimer>

class WallpaperFixture : public NetworkFixture {
protected:
    static constexpr int kScreenWidth = 64;
    static constexpr int kScreenHeight = 48;

    void SetUp() override {
        NetworkFixture::SetUp();
        if (!m_x.Running())
            GTEST_SKIP() << "Xvfb could not be started";
        ServeSite();
        m_site.Serve("/pics/photo.jpg", testing_support::ReadFileBytes(testing_support::PictureFixture("photo.jpg")),
                     "image/jpeg");
        m_progress = std::make_unique<TFormProgress>();
    }
    void TearDown() override {
        m_console.reset();
        m_progress.reset();
        NetworkFixture::TearDown();
    }

    TConsole &Begin(const SiteNames &names = {}) {
        TConsole &c = Start(4, names);
        c.SpyConnection.reset();
        Connected = true;
        c.SetConnection();
        return c;
    }

    // Selects a file of a folder in the files frame.
    void SelectFile(TConsole &c, const std::string &folder, const std::string &name) {
        platform::TFileListBox *list = c.ui->FileSet->FileList;
        list->SetDirectory(folder);
        const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name << " in " << folder;
        list->SetItemIndex(list->row(found.front()));
    }
    // Adds an entry to the image set and selects it.
    void SelectEntry(TConsole &c, const std::string &text) {
        const int index = c.ui->CheckList->Add(text);
        c.ui->CheckList->SetItemIndex(index);
    }

    std::string WallpaperPath() const { return m_folder.File("wallpaper.bmp"); }
    platform::TBitmap WallpaperFileBitmap() const {
        platform::TBitmap b;
        b.LoadFromFile(WallpaperPath());
        return b;
    }
    // The root window at (x, y), as r, g, b.
    std::array<std::uint8_t, 3> Root(int x, int y) {
        std::array<std::uint8_t, 3> rgb{};
        EXPECT_TRUE(m_x.RootPixel(x, y, rgb.data()));
        return rgb;
    }
    // Puts a known picture on the desktop and in "wallpaper.bmp".
    void KnownWallpaper() {
        const platform::TBitmap known = testing_support::SolidBlocks(kScreenWidth, kScreenHeight, 1, 1);
        known.SaveToFile(WallpaperPath());
        ASSERT_TRUE(platform::SetDesktopWallpaper(WallpaperPath()));
        m_knownBytes = testing_support::ReadFileBytes(WallpaperPath());
    }
    void ExpectKnownWallpaper() {
        EXPECT_EQ(testing_support::ReadFileBytes(WallpaperPath()), m_knownBytes);
        std::uint8_t rgb[3];
        testing_support::BlockColour(0, 0, rgb);
        EXPECT_EQ(Root(kScreenWidth / 2, kScreenHeight / 2), (std::array<std::uint8_t, 3>{rgb[0], rgb[1], rgb[2]}));
    }

    platform::TVariant ReadValue(const std::string &line, const std::string &path = "Software\\Muralto\\") {
        TWinRegistry other(HKEY_CURRENT_USER, path, {});
        return other.ReadValue(line);
    }

    testing_support::PrivateXServer m_x{kScreenWidth, kScreenHeight};
    testing_support::ScopedEnv m_desktop{"MURALTO_DESKTOP", std::string("x11")};
    std::unique_ptr<TFormProgress> m_progress;
    std::string m_knownBytes;
};
