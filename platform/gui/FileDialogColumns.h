#pragma once
// Qt's own file dialog (where the desktop gives none of its own) with its
// columns whole: the columns after the name as wide as their headings and the
// texts they show (the type of a file can be a long phrase in a language),
// the name column as wide as its names where the screen leaves room, and the
// places on the left as wide as their names. The dialog grows for them within
// its screen; the columns follow the folders' contents as they come in.

#include <vector>

class QFileDialog;

namespace platform {

// The plain rule, in pixels.
struct TColumnWidth {
    int width = 0; // what the column has
    int need = 0;  // what its heading and texts need
};
struct TColumnRoom {
    // The shown columns, the names' column first.
    std::vector<TColumnWidth> columns;
    // The column that takes what the others leave of the list's width
    // (its width is then what is left); -1 for none.
    int stretching = -1;
    // The width the list shows its columns in.
    int list = 0;
    // The places' width and what their names need.
    int places = 0;
    int placesNeed = 0;
    // How much wider the dialog can grow and stay on its screen.
    int room = 0;
};
struct TColumnPlan {
    std::vector<int> widths;
    int places = 0;
    int grow = 0; // how much wider the dialog grows
};
// The places and the columns after the names get what their texts need,
// never less than they have; the dialog grows, within its room, until they
// and the names show whole. Where the room runs short the names' column takes
// the cut, down to a third of the list (the others then run past the list).
TColumnPlan PlanColumns(const TColumnRoom &room);

// Keeps the columns of dialog whole from its opening on, until the user sizes
// a column or the places by hand. Nothing happens when a dialog of the
// desktop stands in for Qt's own.
void KeepFileDialogColumnsWhole(QFileDialog &dialog);

} // namespace platform
