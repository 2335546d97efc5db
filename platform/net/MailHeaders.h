#pragma once
// The header lines of a mail as the SMTP client writes them: texts that are
// not plain ASCII encoded (RFC 2047 words, RFC 2231 parameters), and every
// header folded at its blanks so that no line passes 78 characters where a
// blank allows a break. A line can never pass 998 characters: a header that
// would needs is refused by the client.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The line length a header is folded to where it can be.
constexpr std::size_t kFoldedHeaderLength = 78;
// The longest line SMTP allows, without its CR LF.
constexpr std::size_t kMaxHeaderLineLength = 998;

// Printable ASCII only (no control character, nothing above 0x7E).
bool IsPlainAscii(const std::string &text);

// A header text: as it is when plain ASCII, else RFC 2047 encoded words
// ("=?UTF-8?B?...?="), each short enough for a header line.
std::string HeaderText(const std::string &text);

// A display name: a quoted string when it is plain ASCII, else encoded words.
std::string DisplayName(const std::string &name);

// "Name: value" as the lines it is sent in: broken before blanks so that each
// line holds at most kFoldedHeaderLength characters where a blank allows it;
// every line after the first begins with the blank it was broken at, so the
// lines joined again give the header back.
std::vector<std::string> FoldedHeader(const std::string &header);

// The Content-Disposition header of an attachment named name (UTF-8), as the
// lines it is sent in, none longer than kFoldedHeaderLength: the name as a
// quoted string when it is plain ASCII and fits; otherwise in RFC 2231 form
// (split into numbered continuations when one line cannot hold it), followed
// by a plain ASCII stand-in for readers that do not know that form.
std::vector<std::string> AttachmentDisposition(const std::string &name);

} // namespace platform
