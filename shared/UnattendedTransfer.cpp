/*
 * Holds the process-wide limits of unattended transfers: an atomic for the overall limit and a
 * mutex-guarded struct for picture downloads, returned by copy so a caller sees one whole set.
 */
#include "shared/UnattendedTransfer.h"

#include <atomic>
#include <mutex>

namespace {
constexpr int kDefaultLimitMs = 120000;
std::atomic<int> g_limitMs{kDefaultLimitMs};
std::mutex g_pictureLimitsMutex;
TPictureDownloadLimits g_pictureLimits;
} // namespace

int UnattendedTransferLimitMs() { return g_limitMs.load(); }

// Any value of 0 or below restores 120000 ms.
void SetUnattendedTransferLimitForTesting(int ms) { g_limitMs = ms > 0 ? ms : kDefaultLimitMs; }

TPictureDownloadLimits UnattendedPictureLimits() {
    std::lock_guard lock(g_pictureLimitsMutex);
    return g_pictureLimits;
}

void SetUnattendedPictureLimitsForTesting(std::optional<TPictureDownloadLimits> limits) {
    std::lock_guard lock(g_pictureLimitsMutex);
    g_pictureLimits = limits.value_or(TPictureDownloadLimits{});
}
