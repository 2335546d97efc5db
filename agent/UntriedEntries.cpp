/*
 * Keeps three arrays in step. m_pool lists the untried positions for uniform draws. m_where gives
 * each position's slot in the pool, so a removal takes constant time. m_next holds links,
 * shortened as they are followed, that skip tried positions in list order.
 */
#include "agent/UntriedEntries.h"

#include "platform/Random.h"

TUntriedEntries::TUntriedEntries(int count)
    : m_pool(static_cast<std::size_t>(count > 0 ? count : 0)), m_where(m_pool.size()), m_next(m_pool.size() + 1) {
    for (std::size_t i = 0; i < m_pool.size(); ++i) {
        m_pool[i] = static_cast<int>(i);
        m_where[i] = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < m_next.size(); ++i)
        m_next[i] = static_cast<int>(i);
}

void TUntriedEntries::MarkTried(int position) {
    if (position < 0 || position >= Count() || Tried(position))
        return;
    const auto at = static_cast<std::size_t>(position);
    // Out of the pool: the last one takes its place.
    const int slot = m_where[at];
    // For example, with the pool 0,1,2,3, marking 1 moves 3 into slot 1, giving 0,3,2.
    const int last = m_pool.back();
    m_pool[static_cast<std::size_t>(slot)] = last;
    m_where[static_cast<std::size_t>(last)] = slot;
    m_pool.pop_back();
    m_where[at] = -1;
    // Linking to the following position makes Find step over this one.
    m_next[at] = position + 1;
}

int TUntriedEntries::Find(int position) {
    // Follows the links to the first untried position (or the end), then
    // points every position passed straight at it.
    int root = position;
    while (m_next[static_cast<std::size_t>(root)] != root)
        root = m_next[static_cast<std::size_t>(root)];
    while (position != root) {
        const int next = m_next[static_cast<std::size_t>(position)];
        m_next[static_cast<std::size_t>(position)] = root;
        position = next;
    }
    return root;
}

int TUntriedEntries::NextFrom(int position) {
    if (m_pool.empty())
        return -1;
    if (position < 0 || position >= Count())
        position = 0;
    const int found = Find(position);
    // Reaching the end wraps to a search from 0. Because the pool is not empty, that search finds
    // an untried position.
    return found < Count() ? found : Find(0);
}

int TUntriedEntries::Draw() const {
    if (m_pool.empty())
        return -1;
    return m_pool[static_cast<std::size_t>(platform::RandomInt(Remaining()))];
}
