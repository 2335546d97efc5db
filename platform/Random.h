#pragma once
// Random numbers of the programs: a whole number drawn uniformly from
// 0 .. range - 1. The generator is seeded once per process, so draws made in
// quick succession still differ. Tests script the draws through a source of
// their own.

#include <functional>

namespace platform {

// A draw from 0 .. range - 1; 0 when range is below 1.
int RandomInt(int range);

// Tests install a source of their own (it receives the range; what it answers
// is clamped into 0 .. range - 1); an empty one restores the generator.
void SetRandomSourceForTesting(std::function<int(int range)> source);

} // namespace platform
