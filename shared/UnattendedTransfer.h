#pragma once
// The overall time limit of the transfers that no user watches and that have
// no cancel button: the settings file, the banner, mini-banner and download
// pictures and the counter requests of a settings refresh. A server that keeps
// such a transfer alive with a trickle of bytes then fails the refresh, which
// is tried again later, instead of holding it for ever. Picture downloads that
// the user started keep their cancel button and no limit.

// 120 s (tests may shorten it).
int UnattendedTransferLimitMs();
void SetUnattendedTransferLimitForTesting(int ms); // 0 restores the default
