#include "UnattendedTransfer.h"

#include <atomic>

namespace {
constexpr int kDefaultLimitMs = 120000;
std::atomic<int> g_limitMs{kDefaultLimitMs};
} // namespace

int UnattendedTransferLimitMs() { return g_limitMs.load(); }

void SetUnattendedTransferLimitForTesting(int ms) { g_limitMs = ms > 0 ? ms : kDefaultLimitMs; }
