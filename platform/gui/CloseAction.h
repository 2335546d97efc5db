#pragma once
// What the close handler of a main window decides: the window stays
// (caNone), is hidden, is freed, or is minimised.

namespace platform {

enum TCloseAction { caNone, caHide, caFree, caMinimize };

} // namespace platform
