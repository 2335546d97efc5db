#include "platform/gui/FileDialogColumns.h"

#include <gtest/gtest.h>

#include <vector>

using platform::PlanColumns;
using platform::TColumnRoom;

namespace {

struct PlanCase {
    const char *what;
    TColumnRoom room;
    std::vector<int> widths;
    int places;
    int grow;
};

// Qt's opening widths of name, size, type and date at 9 points; the date
// column takes what is left of a 560-pixel list.
TColumnRoom Opening(int typeNeed, int nameNeed, int room) {
    TColumnRoom r;
    r.columns = {{255, nameNeed}, {85, 60}, {64, typeNeed}, {156, 110}};
    r.stretching = 3;
    r.list = 560;
    r.places = 113;
    r.placesNeed = 100;
    r.room = room;
    return r;
}

TEST(PlanColumns, GivesEveryColumnItsTextsAndGrowsTheDialogWithinItsRoom) {
    TColumnRoom places = Opening(60, 200, 400);
    places.places = 90;
    places.placesNeed = 130;
    TColumnRoom wider = Opening(150, 200, 400);
    wider.columns[2].width = 220;
    TColumnRoom onlyNames;
    onlyNames.columns = {{300, 500}};
    onlyNames.stretching = 0;
    onlyNames.list = 300;
    onlyNames.room = 50;
    const PlanCase cases[] = {
        // The type's phrase needs 150: the dialog grows by what is missing,
        // the date column asks only for its dates.
        {"a long type", Opening(150, 200, 400), {255, 85, 150, 110}, 113, 40},
        // Without room the names give theirs, down to a third of the list.
        {"a long type, no room", Opening(150, 200, 0), {215, 85, 150, 110}, 113, 0},
        {"a screen narrower than the dialog", Opening(150, 200, -30), {215, 85, 150, 110}, 113, 0},
        {"a type longer than the list", Opening(400, 200, 0), {186, 85, 400, 110}, 113, 0},
        // Long names: the dialog grows for them too while the room lasts,
        // the name column takes what the room leaves.
        {"long names, room for all", Opening(150, 400, 400), {400, 85, 150, 110}, 113, 185},
        {"long names, room for part", Opening(150, 400, 100), {315, 85, 150, 110}, 113, 100},
        // The places grow to their names, out of the room the date column
        // did not need.
        {"a long place", places, {255, 85, 64, 110}, 130, 0},
        // Nothing shrinks: a column wider than its texts keeps its width.
        {"a wider type column", wider, {255, 85, 220, 110}, 113, 110},
        {"only the names, stretching", onlyNames, {500}, 0, 50},
    };
    for (const PlanCase &c : cases) {
        const platform::TColumnPlan plan = PlanColumns(c.room);
        EXPECT_EQ(plan.widths, c.widths) << c.what;
        EXPECT_EQ(plan.places, c.places) << c.what;
        EXPECT_EQ(plan.grow, c.grow) << c.what;
    }
}

} // namespace
