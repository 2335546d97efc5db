#include "platform/gui/CheckListBox.h"
#include "platform/gui/VirtualKey.h"
#include "platform/gui/WidthTally.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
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

namespace {

// Runs the events until done() holds, for at most five seconds.
bool PumpUntil(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The horizontal scroll extent that an ordinary list of the same size gives
// these texts, each row measured on its own, as the style measures it.
int ExtentOf(const std::vector<std::string> &texts, const QFont &font) {
    QListWidget plain;
    plain.setFont(font);
    plain.resize(220, 160);
    for (const std::string &text : texts) {
        auto *item = new QListWidgetItem(QString::fromStdString(text), &plain);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    plain.show();
    plain.doItemsLayout();
    QCoreApplication::processEvents();
    return plain.horizontalScrollBar()->maximum();
}

std::vector<std::string> Texts(const TCheckListBox &list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(list.Item(i));
    return texts;
}

} // namespace

TEST(CheckListBox, TheLongestEntryGivesTheHorizontalExtent) {
    const std::string longest = "/home/usuario/Imagens/" + std::string(90, 'w') + ".jpg";
    const std::string longer = "/home/usuario/Imagens/" + std::string(40, 'm') + ".jpg";
    TCheckListBox list;
    list.resize(220, 160);
    list.show();
    // The extent the list shows now is that of an ordinary list of its texts.
    const auto extentSettles = [&](const char *step) {
        const int expected = ExtentOf(Texts(list), list.font());
        EXPECT_TRUE(PumpUntil([&] { return list.horizontalScrollBar()->maximum() == expected; }))
            << step << ": extent " << list.horizontalScrollBar()->maximum() << ", expected " << expected;
        return expected;
    };

    list.Add("a.jpg");
    list.Add("b.jpg");
    EXPECT_EQ(extentSettles("short entries"), 0) << "short entries fit";
    list.Add(longer);
    const int ofLonger = extentSettles("a longer entry added");
    EXPECT_GT(ofLonger, 0);
    // Many entries at once, the longest among them, into a sorted list.
    list.SetSorted(true);
    std::vector<std::pair<std::string, bool>> many;
    for (int i = 0; i < 3000; ++i)
        many.emplace_back("/fotos/f" + std::to_string(i) + ".jpg", i % 2 == 0);
    many.emplace_back(longest, true);
    ASSERT_TRUE(list.AddPrepared(TCheckListBox::PrepareItems(many, true)));
    const int ofLongest = extentSettles("the longest entry loaded");
    EXPECT_GT(ofLongest, ofLonger);
    // Moving entries changes nothing of it; removing the longest gives the
    // next longest's extent, and removing that one none.
    const int at = list.IndexOf(longest);
    ASSERT_GE(at, 0);
    list.Exchange(at, 0);
    EXPECT_EQ(extentSettles("the longest moved"), ofLongest);
    list.Delete(0);
    const int afterRemoval = extentSettles("the longest removed");
    EXPECT_GT(afterRemoval, 0);
    EXPECT_LT(afterRemoval, ofLongest);
    list.Delete(list.IndexOf(longer));
    EXPECT_EQ(extentSettles("the longer removed"), 0);
    list.Add(longest);
    EXPECT_EQ(extentSettles("the longest added again"), ofLongest);
    list.Clear();
    list.Add("c.jpg");
    EXPECT_EQ(extentSettles("cleared"), 0);
    // A larger font measures every entry again.
    list.Add(longer);
    const int inTheFont = extentSettles("the longer in the list's font");
    QFont larger = list.font();
    larger.setPointSize(larger.pointSize() * 2);
    list.setFont(larger);
    EXPECT_GT(extentSettles("a larger font"), inTheFont);
}

TEST(CheckListBox, KeysMoveTheCurrentEntryAsInAnOrdinaryList) {
    // The same entries in an ordinary list, which lays out and measures every
    // row: each key must leave both lists on the same entry, the check marks
    // that Space toggles alike.
    TCheckListBox list;
    QListWidget plain;
    for (QListWidget *w : {static_cast<QListWidget *>(&list), &plain})
        w->resize(220, 160);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = "/fotos/f" + std::to_string(i) + ".jpg";
        list.Add(text);
        auto *item = new QListWidgetItem(QString::fromStdString(text), &plain);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    list.show();
    plain.show();
    list.SetItemIndex(0);
    plain.setCurrentRow(0);
    QCoreApplication::processEvents();
    const Qt::Key keys[] = {Qt::Key_Space,  Qt::Key_PageDown, Qt::Key_Space,    Qt::Key_PageDown, Qt::Key_PageDown,
                            Qt::Key_Space,  Qt::Key_PageUp,   Qt::Key_Space,    Qt::Key_End,      Qt::Key_Space,
                            Qt::Key_PageUp, Qt::Key_Up,       Qt::Key_Space,    Qt::Key_Home,     Qt::Key_Down,
                            Qt::Key_Space,  Qt::Key_End,      Qt::Key_PageDown, Qt::Key_PageUp,   Qt::Key_Space};
    int step = 0;
    for (const Qt::Key key : keys) {
        for (QListWidget *w : {static_cast<QListWidget *>(&list), &plain}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : QString());
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(w, &release);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(list.currentRow(), plain.currentRow()) << "key " << step;
        ASSERT_EQ(list.ItemIndex(), list.currentRow()) << "key " << step << ": the entry moved to is selected";
        ++step;
    }
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.Checked(i), plain.item(i)->checkState() == Qt::Checked) << "entry " << i;
    // The keys went places: End reached the last entry.
    EXPECT_TRUE(list.Checked(list.Count() - 1));
    EXPECT_TRUE(list.Checked(0));
}

TEST(WidthTally, KeepsTheWidestAsWidthsComeAndGo) {
    TWidthTally tally;
    EXPECT_EQ(tally.Widest(), 0);
    for (int width : {40, 90, 90, 10})
        tally.Add(width);
    EXPECT_EQ(tally.Widest(), 90);
    tally.Remove(90);
    EXPECT_EQ(tally.Widest(), 90) << "a second text of that width is still there";
    tally.Remove(90);
    EXPECT_EQ(tally.Widest(), 40);
    tally.Remove(55);
    EXPECT_EQ(tally.Widest(), 40) << "a width never counted takes nothing away";
    tally.Clear();
    EXPECT_EQ(tally.Widest(), 0);
}
