#pragma once
// The check of a user's e-mail address before it is stored. The address is
// sent as the "From" header of every HTTP request and as the mail sender, and
// it is kept in the registry's one-line format, so it must be one plain
// address and nothing more.

#include <string>

// True for one address of the form local@domain: exactly one "@" with text on
// both sides, and no control character, blank, "<", ">", ",", ";" or "|"
// anywhere. Empty text is not an address; callers decide whether an empty
// field is allowed.
bool IsPlainMailAddress(const std::string &address);

// True when every character of the address is ASCII: mail servers take an
// address with other characters only through an extension that few offer,
// and refuse the session or the mail otherwise.
bool IsAsciiMailAddress(const std::string &address);
