#pragma once
// The widths of a list's texts, counted by width: the widest of them at any
// time, kept up to date as texts come and go, without measuring the others
// again.

#include <cstddef>
#include <map>

namespace platform {

class TWidthTally {
public:
    void Add(int width) { ++m_counts[width]; }
    // Takes away one text of that width; a width not counted is ignored.
    void Remove(int width);
    void Clear() { m_counts.clear(); }
    // The widest width counted; 0 when none is.
    int Widest() const { return m_counts.empty() ? 0 : m_counts.rbegin()->first; }

private:
    std::map<int, std::size_t> m_counts;
};

} // namespace platform
