#pragma once
// The decisions of picture sharing by e-mail that need no window: the mail
// server and the name given to it from the user's address, the fallback
// server of the site, what counts as a web picture, which local file may be
// attached, and the body's lines.

#include <cstdint>
#include <string>
#include <vector>

// The largest picture file that is attached.
constexpr std::int64_t MaxMailPictureBytes = 10 * 1024 * 1024;

struct TMailServer {
    std::string Host;   // "smtp." + the address's domain
    std::string UserID; // the address's user name
};

// "ana@D" gives "smtp.D" and "ana"; an address without "@" gives "smtp."
// followed by the whole address, and the whole address as the user name.
TMailServer MailServerOf(const std::string &address);

// The site's mail server: the site host (without a port) whose leading "www."
// label, in any letter case, is replaced by the mailprot word ("www.x.com"
// and "smtp" give "smtp.x.com"); a host without that label stays as it is.
// Empty when the site host is empty.
std::string FallbackMailHost(const std::string &siteHost, const std::string &mailprot);

enum class TPictureFileCheck { pfOk, pfMissing, pfNotPicture, pfTooLarge };

// A local file may be attached when it is an existing regular file whose
// extension (after the last dot of its name, letter case ignored) is one of
// the allowed ones, and it holds at most maxBytes.
TPictureFileCheck CheckPictureFile(const std::string &path, const std::vector<std::string> &extensions,
                                   std::int64_t maxBytes = MaxMailPictureBytes);

// The text split at its line breaks (CR LF, a lone CR or a lone LF).
std::vector<std::string> SplitMailLines(const std::string &text);

// The text without blanks, tabs and line breaks at either end.
std::string TrimMailText(const std::string &text);
