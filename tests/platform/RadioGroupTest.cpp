/*
 * Checks TRegistry-free widget TRadioGroup, which holds one radio button per item with at most one
 * selected. The tests cover setting and clamping the index, the Click signal that fires on user
 * clicks and not on SetItemIndex, clearing and refilling items with their layout, and keyboard
 * focus. For focus, the group has one tab stop, and its arrows wrap around and skip disabled
 * buttons. Buttons gathers the buttons by index so each test can click or inspect them.
 */
#include "platform/gui/RadioGroup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using platform::TRadioGroup;

namespace {

// The list is built anew at each call, so it reflects items added or removed since the previous
// call.
QList<QRadioButton *> Buttons(TRadioGroup &group) {
    QList<QRadioButton *> buttons;
    for (int i = 0; i < group.Count(); ++i)
        buttons << group.Button(i);
    return buttons;
}

} // namespace

TEST(RadioGroup, OneItemOrNoneIsSelected) {
    TRadioGroup group;
    group.resize(200, 140);
    group.SetItems({"a", "b", "c"});
    EXPECT_EQ(group.ItemIndex(), -1);
    int clicks = 0;
    QObject::connect(&group, &TRadioGroup::Click, [&] { ++clicks; });

    struct Step {
        int set;
        int expected;
    } steps[] = {{1, 1}, {2, 2}, {-1, -1}, {0, 0}, {3, -1}, {7, -1}};
    for (const Step &s : steps) {
        group.SetItemIndex(s.set);
        EXPECT_EQ(group.ItemIndex(), s.expected) << s.set;
    }
    EXPECT_EQ(clicks, 0) << "setting the index is no click";

    group.SetItemIndex(0);
    Buttons(group)[2]->click();
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_FALSE(Buttons(group)[0]->isChecked());
    Buttons(group)[2]->click(); // a second click keeps it selected
    EXPECT_EQ(group.ItemIndex(), 2);
    // Only the two user clicks count, since the earlier SetItemIndex calls emitted no Click.
    EXPECT_EQ(clicks, 2);
}

TEST(RadioGroup, ItemsAreClearedAndRefilled) {
    TRadioGroup group;
    group.resize(200, 140);
    group.SetItems({"a", "b", "c", "d", "e"});
    group.SetItemIndex(4);
    group.ClearItems();
    EXPECT_EQ(group.Count(), 0);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.AddItem("x");
    group.AddItem("y");
    EXPECT_EQ(group.Items(), (QStringList{"x", "y"}));
    // Only two direct-child buttons remain, so none of the five buttons from before ClearItems is
    // still a child of the group.
    EXPECT_EQ(group.findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    // The buttons share the height from top to bottom.
    EXPECT_LT(Buttons(group)[0]->geometry().bottom(), Buttons(group)[1]->geometry().top() + 1);
    EXPECT_LE(Buttons(group)[1]->geometry().bottom(), group.height());
}

TEST(RadioGroup, OneTabStopAfterTheControlBeforeItAndArrowsSkipDisabledItems) {
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *group = new TRadioGroup(&window);
    group->setGeometry(0, 30, 200, 140);
    auto *after = new QLineEdit(&window);
    after->move(0, 180);
    // Items made after the control that follows the group still come before it.
    group->SetItems({"a", "b", "c", "d"});
    group->Button(2)->setEnabled(false);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus and key events need an active window; on a platform that activates none, the test is
    // skipped rather than failing.
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform activates no window";
    auto press = [](int key) {
        // Backtab carries Shift as a real Shift+Tab press would, and each press returns whichever
        // widget has focus afterwards.
        QKeyEvent event(QEvent::KeyPress, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
        return QApplication::focusWidget();
    };
    before->setFocus(Qt::TabFocusReason);
    // None selected: the first item is the stop, and Tab goes on past the group.
    EXPECT_EQ(press(Qt::Key_Tab), group->Button(0));
    EXPECT_EQ(press(Qt::Key_Tab), after);
    EXPECT_EQ(press(Qt::Key_Backtab), group->Button(0));
    int clicks = 0;
    QObject::connect(group, &TRadioGroup::Click, [&] { ++clicks; });
    struct Step {
        int key, selected;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 3}, {Qt::Key_Down, 0}, {Qt::Key_Up, 3}, {Qt::Key_Left, 1}};
    for (const Step &s : steps) {
        EXPECT_EQ(press(s.key), group->Button(s.selected)) << s.key;
        EXPECT_EQ(group->ItemIndex(), s.selected) << s.key;
    }
    // Each of the five arrow moves selects an item and emits Click, unlike SetItemIndex.
    EXPECT_EQ(clicks, 5);
    // The selected item is now the stop.
    before->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::Key_Tab), group->Button(1));
}
