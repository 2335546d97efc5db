#pragma once
// The overall time limit of the transfers that no user watches and that have
// no cancel button: the settings file, the banner, mini-banner and download
// pictures and the counter requests of a settings refresh. A server that keeps
// such a transfer alive with a trickle of bytes then fails the refresh, which
// is tried again later, instead of holding it for ever. Picture downloads that
// the user started keep their cancel button and no limit.

#include <optional>

// 120 s (tests may shorten it).
int UnattendedTransferLimitMs();
void SetUnattendedTransferLimitForTesting(int ms); // 0 restores the default

// The limits of a picture download that no user started: a scheduled change
// and the retries of its recovery. Such a download fails as a network failure
// when less than 1 KB a second comes in for 60 s, or when it takes more than
// 5 minutes. A download the user started keeps its cancel button instead.
struct TPictureDownloadLimits {
    int lowSpeedBytesPerSecond = 1024;
    int lowSpeedSeconds = 60;
    int overallMs = 300000;
};
TPictureDownloadLimits UnattendedPictureLimits();
// Tests shorten them; the defaults when empty.
void SetUnattendedPictureLimitsForTesting(std::optional<TPictureDownloadLimits> limits);
