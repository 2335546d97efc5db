/*
 * Counts each width, so Remove drops a width only when its last text goes.
 */
#include "platform/gui/WidthTally.h"

namespace platform {

void TWidthTally::Remove(int width) {
    const auto it = m_counts.find(width);
    if (it == m_counts.end())
        return;
    if (--it->second == 0)
        m_counts.erase(it);
}

} // namespace platform
