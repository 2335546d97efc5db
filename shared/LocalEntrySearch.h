#pragma once
// The agent's search for a picture it can apply without the Internet: the
// next entry of the image set that is not a web entry. Both the job's offline
// search and the recovery after a network failure use it, so neither can walk
// the list for ever: the walk visits each position at most once.

#include <string>
#include <vector>

// An entry that is passed over while offline: it holds "www." (letter case
// counts; an address without "www." is taken as a local path).
bool IsOfflineWebEntry(const std::string &entry);

// The position of the first entry equal to text, letters compared without
// regard to case; -1 when there is none.
int PositionOf(const std::vector<std::string> &images, const std::string &text);

// The position of the first entry after position `from` that is not a web
// entry, walking in list order and wrapping around to the start; `from` itself
// is visited last. A `from` outside the list (-1 for a picture the list does
// not hold) walks from position 0. -1 when the list holds no such entry (also
// for an empty list).
int FindLocalEntry(const std::vector<std::string> &images, int from);
