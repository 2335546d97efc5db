#pragma once
// TUntriedEntries: the positions of the image set that a chain of retries has
// not tried yet. Marking a position, finding the first untried one at or after
// a position (in list order, wrapping) and drawing one at random all take
// constant (amortised) time, so a chain through a set of any size stays
// linear in it.

#include <vector>

class TUntriedEntries {
public:
    explicit TUntriedEntries(int count);

    int Count() const { return static_cast<int>(m_where.size()); }
    int Remaining() const { return static_cast<int>(m_pool.size()); }
    bool Tried(int position) const { return m_where[static_cast<std::size_t>(position)] < 0; }
    // Marks the position as tried; a position outside the set is ignored.
    void MarkTried(int position);
    // The first untried position at or after `position`, wrapping around to
    // the start; -1 when none is left.
    int NextFrom(int position);
    // An untried position drawn uniformly (platform::RandomInt); -1 when none
    // is left.
    int Draw() const;

private:
    int Find(int position);

    // The untried positions, in no order, and where each stands in it (-1
    // once tried).
    std::vector<int> m_pool;
    std::vector<int> m_where;
    // For each position, a position at or after it from which the next
    // untried one is sought (shortened as it is followed); Count() stands for
    // the end of the list.
    std::vector<int> m_next;
};
