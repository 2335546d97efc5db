// Button pictures by freedesktop icon names: the fallback theme where the
// desktop names none, the next name where a theme lacks one, the style's own
// picture where no theme holds any; the glyphs of the kinds of buttons.

#include "tests/support/ShownIcon.h"

#include "platform/gui/BitBtn.h"
#include "platform/gui/ThemeIcon.h"

#include <QIcon>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::DrawsPixels;

namespace {

constexpr int Size = 24;

} // namespace

TEST(ThemeIcon, WithoutADesktopThemeTheFallbackThemeStandsIn) {
    // The tests' offscreen desktop names no theme.
    EXPECT_EQ(QIcon::themeName().toStdString(), FallbackIconTheme);
    const QIcon icon = ThemeIcon({"go-previous"}, QStyle::SP_ArrowBack);
    EXPECT_EQ(icon.name().toStdString(), "go-previous");
    EXPECT_TRUE(DrawsPixels(icon, Size));
}

TEST(ThemeIcon, TheFirstNameTheThemeHoldsElseTheStylePicture) {
    EXPECT_EQ(ThemeIcon({"muralto-no-such-icon", "go-next"}, QStyle::SP_ArrowBack).name().toStdString(), "go-next");
    const QIcon builtIn = ThemeIcon({"muralto-no-such-icon"}, QStyle::SP_ArrowBack);
    ASSERT_FALSE(builtIn.isNull());
    EXPECT_TRUE(DrawsPixels(builtIn, Size));
}

TEST(ThemeIcon, KindsOfButtonsTakeTheirGlyphFromTheTheme) {
    const TBitBtnKind kinds[] = {TBitBtnKind::bkOK,  TBitBtnKind::bkCancel, TBitBtnKind::bkIgnore,
                                 TBitBtnKind::bkAll, TBitBtnKind::bkClose,  TBitBtnKind::bkRetry};
    for (TBitBtnKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        TBitBtn button;
        button.SetKind(kind);
        EXPECT_FALSE(button.icon().name().isEmpty()) << "a picture of the icon theme";
        EXPECT_TRUE(DrawsPixels(button.icon(), Size));
    }
    TBitBtn back;
    back.SetKind(TBitBtnKind::bkIgnore);
    EXPECT_EQ(back.icon().name().toStdString(), "go-previous");
}
