// The agent as a keyboard user and the desktop meet it: its flat buttons show
// which of them holds the focus that Tab moves, under the light and the dark
// scheme, and its icon is carried at every size the desktop asks for.

#include "tests/agent/AgentTestBase.h"

#include "tests/support/SchemeLook.h"

#include "platform/gui/FlatButtonFocus.h"
#include "platform/gui/ProgramIcon.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace testing_support;

TEST_F(AgentTestBase, TabShowsWhichFlatButtonHasTheFocus) {
    StoreImageSet("1|/a.jpg\n");
    for (const SchemeCase &scheme : Schemes()) {
        ScopedAppPalette palette(scheme.palette);
        TMainForm &form = Start();
        // No scheduler pass changes the wallpaper meanwhile.
        form.ActionManager.reset();
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_EQ(QApplication::activeWindow(), &form) << "the platform activates no window";
        form.ui->WallpaperList->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QPushButton *const buttons[] = {form.ui->BtnMinimize, form.ui->BtnCancel, form.ui->BtnClose};
        std::vector<QImage> unfocused;
        for (QPushButton *button : buttons)
            unfocused.push_back(button->grab().toImage());
        int reached = 0;
        for (int i = 0; i < 10 && reached < 3; ++i) {
            TypeKey(form, Qt::Key_Tab);
            for (std::size_t b = 0; b < std::size(buttons); ++b) {
                if (!buttons[b]->hasFocus())
                    continue;
                ++reached;
                EXPECT_TRUE(buttons[b]->isFlat());
                // Its left edge, the window's colour while unfocused, stands
                // out from that window now.
                const QImage focused = buttons[b]->grab().toImage();
                const QPoint edge(1, focused.height() / 2);
                const QColor behind = form.palette().color(QPalette::Window);
                EXPECT_LT(platform::ContrastRatio(unfocused[b].pixelColor(edge), behind), 1.2) << scheme.name;
                EXPECT_GE(platform::ContrastRatio(focused.pixelColor(edge), behind), 3.0)
                    << scheme.name << ": " << buttons[b]->objectName().toStdString() << " shows no visible focus";
            }
        }
        EXPECT_EQ(reached, 3) << scheme.name << ": Tab does not reach every button";
        form.hide();
        m_form.reset();
    }
}

TEST_F(AgentTestBase, TheProgramIconIsDrawnAtEverySize) {
    StoreImageSet("1|/a.jpg\n");
    Start();
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int size : platform::ProgramIconSizes)
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}
