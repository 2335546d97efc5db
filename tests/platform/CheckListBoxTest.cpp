#include "platform/gui/CheckListBox.h"
#include "platform/gui/VirtualKey.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace platform;

namespace {

std::string Dump(const TCheckListBox &list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
        out += list.Checked(i) ? '+' : '-';
        out += list.Item(i);
        out += ' ';
    }
    return out;
}

} // namespace

TEST(CheckListBox, AddsAtTheEndUntilSorted) {
    TCheckListBox list;
    for (const char *t : {"b", "C", "a"})
        list.Add(t);
    EXPECT_EQ(Dump(list), "-b -C -a ");
    list.SetChecked(1, true);
    list.SetSorted(true);
    EXPECT_EQ(Dump(list), "-a -b +C ");
    // Sorted place, letter case ignored; an equal text goes after its equals.
    EXPECT_EQ(list.Add("B"), 2);
    EXPECT_EQ(list.Add("0"), 0);
    EXPECT_EQ(list.Add("z"), 5);
    EXPECT_EQ(list.Add("á"), 2) << "an accented letter sorts with its plain one";
    EXPECT_EQ(Dump(list), "-0 -a -á -b -B +C -z ");
}

TEST(CheckListBox, SortIsStableAndKeepsMarksAndSelection) {
    TCheckListBox list;
    for (const char *t : {"x", "B", "b", "a"})
        list.Add(t);
    list.SetChecked(2, true); // the lower-case b
    list.SetItemIndex(2);
    list.SetSorted(true);
    EXPECT_EQ(Dump(list), "-a -B +b -x ");
    EXPECT_EQ(list.ItemIndex(), 2);
}

TEST(CheckListBox, AddAllPlacesItemsAsAddingThemOneByOne) {
    struct Case {
        const char *name;
        std::vector<const char *> before; // already in the list
        bool sorted;
        std::vector<const char *> added;
    };
    const Case cases[] = {
        {"sorted, empty list", {}, true, {"b", "C", "a", "á", "B", "0", "Ab", "c", "ç", "A"}},
        {"sorted, with equal texts already in", {"a", "b", "z"}, true, {"B", "A", "b", "Z", "é", "e", "E"}},
        {"unsorted", {"z", "a"}, false, {"c", "B", "a"}},
        {"nothing added", {"b", "a"}, true, {}},
    };
    for (const Case &c : cases) {
        TCheckListBox oneByOne;
        TCheckListBox atOnce;
        for (TCheckListBox *list : {&oneByOne, &atOnce}) {
            for (const char *t : c.before)
                list->Add(t);
            list->SetSorted(c.sorted);
        }
        std::vector<std::pair<std::string, bool>> items;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            const bool checked = i % 2 == 0;
            oneByOne.SetChecked(oneByOne.Add(c.added[i]), checked);
            items.emplace_back(c.added[i], checked);
        }
        atOnce.AddAll(items);
        EXPECT_EQ(Dump(atOnce), Dump(oneByOne)) << c.name;
    }
}

TEST(CheckListBox, PreparedItemsGoInAsAddingThemOneByOne) {
    struct Case {
        const char *name;
        std::vector<const char *> before; // already in the list
        bool sorted;                      // the list's mode
        bool preparedSorted;              // the mode the items were prepared for
        std::vector<const char *> added;
    };
    const std::vector<const char *> many = {"b", "C", "a", "á", "B", "0", "Ab", "c", "ç", "A", "b", "a"};
    const Case cases[] = {
        {"sorted, empty list", {}, true, true, many},
        {"sorted, with equal texts already in", {"a", "b", "z"}, true, true, many},
        {"sorted meanwhile", {}, true, false, many},
        {"unsorted", {"z", "a"}, false, false, many},
        {"prepared sorted for a list that is not", {}, false, true, many},
        {"nothing added", {"b", "a"}, true, true, {}},
    };
    for (const Case &c : cases) {
        TCheckListBox oneByOne;
        TCheckListBox prepared;
        for (TCheckListBox *list : {&oneByOne, &prepared}) {
            for (const char *t : c.before)
                list->Add(t);
            list->SetSorted(c.sorted);
        }
        std::vector<std::pair<std::string, bool>> items;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            const bool checked = i % 3 == 0;
            oneByOne.SetChecked(oneByOne.Add(c.added[i]), checked);
            items.emplace_back(c.added[i], checked);
        }
        // Prepared on another thread, as a load does.
        TCheckListBox::TPreparedItems ready;
        std::thread([&] { ready = TCheckListBox::PrepareItems(items, c.preparedSorted); }).join();
        int between = 0;
        EXPECT_TRUE(prepared.AddPrepared(
            ready, [&] { ++between; }, std::chrono::milliseconds(0)))
            << c.name;
        EXPECT_EQ(Dump(prepared), Dump(oneByOne)) << c.name;
        EXPECT_EQ(between, std::max(0, static_cast<int>(c.added.size()) - 1)) << c.name << ": after each slice";
    }
}

TEST(CheckListBox, PreparedItemsStopWhenTheListIsChangedMeanwhile) {
    TCheckListBox list;
    const TCheckListBox::TPreparedItems ready =
        TCheckListBox::PrepareItems({{"a", true}, {"b", false}, {"c", true}, {"d", false}}, false);
    int between = 0;
    // The second round of events deletes an item, as a command run from them would.
    const bool complete = list.AddPrepared(
        ready,
        [&] {
            if (++between == 2)
                list.Delete(0);
        },
        std::chrono::milliseconds(0));
    EXPECT_FALSE(complete);
    EXPECT_EQ(between, 2);
    EXPECT_EQ(Dump(list), "-b ") << "nothing is added after the change";
}

TEST(CheckListBox, ExchangeDeleteAndSelection) {
    TCheckListBox list;
    for (const char *t : {"a", "b", "c"})
        list.Add(t);
    list.SetChecked(0, true);
    list.SetItemIndex(0);
    list.Exchange(0, 1);
    EXPECT_EQ(Dump(list), "-b +a -c ");
    EXPECT_EQ(list.ItemIndex(), 0) << "the selection stays where it was";
    list.Exchange(2, 3);
    EXPECT_EQ(Dump(list), "-b +a -c ");

    list.SetItemIndex(1);
    list.Delete(1);
    EXPECT_EQ(Dump(list), "-b -c ");
    EXPECT_EQ(list.ItemIndex(), -1) << "nothing is selected after a delete";
    list.Delete(5);
    EXPECT_EQ(list.Count(), 2);
    list.SetItemIndex(9);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Item(9), "");
    EXPECT_FALSE(list.Checked(-1));
    EXPECT_EQ(list.IndexOf("C"), 1);
    EXPECT_EQ(list.IndexOf("d"), -1);
}

TEST(CheckListBox, AFollowedItemIsFoundAfterExchangesSortingAndAdditions) {
    TCheckListBox list;
    // Equal texts: only the mark tells the followed one from the other.
    for (const char *t : {"d", "b", "a", "b"})
        list.Add(t);
    const std::uint64_t mark = list.Follow(3);
    ASSERT_NE(mark, 0u);
    EXPECT_EQ(list.Follow(3), mark) << "an item keeps its one mark";
    list.Exchange(3, 2);
    EXPECT_EQ(list.FollowedIndex(mark), 2);
    list.Exchange(0, 1);
    EXPECT_EQ(list.FollowedIndex(mark), 2) << "an exchange of other items leaves it";
    list.SetSorted(true); // a b d b -> a b b d: the followed b was the second
    EXPECT_EQ(Dump(list), "-a -b -b -d ");
    EXPECT_EQ(list.FollowedIndex(mark), 2);
    list.Add("0");
    EXPECT_EQ(list.FollowedIndex(mark), 3);
    const std::uint64_t other = list.Follow(0);
    EXPECT_NE(other, mark);
    list.Delete(0);
    EXPECT_EQ(list.FollowedIndex(other), -1);
    EXPECT_EQ(list.FollowedIndex(mark), 2);
    list.Unfollow(mark);
    EXPECT_EQ(list.FollowedIndex(mark), -1);
    EXPECT_EQ(list.Follow(9), 0u);
    EXPECT_EQ(list.FollowedIndex(0), -1);
}

TEST(CheckListBox, AFollowedItemLeavesWithItsDeleteOrTheLists) {
    for (const bool clear : {false, true}) {
        TCheckListBox list;
        list.AddAll({{"a", true}, {"b", false}});
        const std::uint64_t mark = list.Follow(1);
        if (clear) {
            list.Clear();
            // The same text again is another item.
            list.AddAll({{"b", false}, {"a", true}});
        } else {
            list.Delete(1);
            list.Add("b");
        }
        EXPECT_EQ(list.FollowedIndex(mark), -1) << clear;
    }
}

TEST(CheckListBox, ReportsOnlyTheUsersCheckClicksAndReleasedKeys) {
    TCheckListBox list;
    int clicks = 0;
    std::vector<int> keys;
    QObject::connect(&list, &TCheckListBox::ClickCheck, [&] { ++clicks; });
    QObject::connect(&list, &TCheckListBox::KeyUp, [&](int key) { keys.push_back(key); });
    list.Add("a");
    list.Add("b");
    list.SetChecked(0, true);
    list.Exchange(0, 1);
    list.SetSorted(true);
    list.Delete(0);
    EXPECT_EQ(clicks, 0);
    list.item(0)->setCheckState(Qt::Checked); // as a click on the box does
    EXPECT_EQ(clicks, 1);

    const auto send = [&](QEvent::Type type, Qt::Key key, bool autoRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&list, &event);
    };
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_A}) {
        send(QEvent::KeyPress, key);
        send(QEvent::KeyRelease, key);
    }
    // A key held down: repeated presses and releases, then the last release.
    send(QEvent::KeyPress, Qt::Key_Delete);
    send(QEvent::KeyRelease, Qt::Key_Delete, true);
    send(QEvent::KeyPress, Qt::Key_Delete, true);
    send(QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_EQ(keys, (std::vector<int>{VK_RETURN, VK_RETURN, VK_DELETE, 'A', VK_DELETE}));
}

TEST(CheckListBox, AKeyPressedElsewhereIsNotTheLists) {
    TCheckListBox list;
    std::vector<int> keys;
    QObject::connect(&list, &TCheckListBox::KeyUp, [&](int key) { keys.push_back(key); });
    const auto send = [&](QEvent::Type type, Qt::Key key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
    };
    // The press went to a menu or a box that closed on it.
    send(QEvent::KeyRelease, Qt::Key_Return);
    // Pressed in the list, released after the list lost the focus and got it back.
    send(QEvent::KeyPress, Qt::Key_Delete);
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&list, &out);
    send(QEvent::KeyRelease, Qt::Key_Delete);
    // Only once per press.
    send(QEvent::KeyPress, Qt::Key_Return);
    send(QEvent::KeyRelease, Qt::Key_Return);
    send(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(keys, (std::vector<int>{VK_RETURN}));
}
