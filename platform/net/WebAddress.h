#pragma once
// Which addresses count as web pages: http and https addresses (letter case of
// the scheme ignored, something after "//" required) and bare host names, which
// get "http://" in front ("www.x.example", "host:8080/path"). Every other
// scheme (file:, javascript:, data:, ftp: ...) and any text with a control
// character is no web address. Used by the shell's open and by the embedded
// browser, which loads nothing else.

#include <optional>
#include <string>

namespace platform {

// The address as it is to be loaded, or nothing when it is no web address.
std::optional<std::string> WebAddress(const std::string &address);

// An address with the scheme http or https (letter case of the scheme ignored).
bool IsHttpAddress(const std::string &address);

// True for an address with the scheme http or https (as a browser reports it).
bool IsWebScheme(const std::string &scheme);

// The text with every byte percent-encoded ("%" and two upper-case hex
// digits) except ASCII letters, digits and the characters of `kept`.
std::string PercentEncode(const std::string &text, const char *kept);

} // namespace platform
