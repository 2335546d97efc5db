#pragma once
// Whether a browsed address names a picture the image set may hold: its path
// (without scheme, host, query and fragment) ends in "." and one of the
// allowed extensions, letter case ignored.

#include <string>
#include <vector>

// The path part of an address: after "scheme://host" (or after the host of a
// bare "host/path"), up to "?" or "#". A text that starts with "/" is a path.
std::string UrlPath(const std::string &url);

// True when UrlPath(url) ends in "." + an extension; empty extensions never match.
bool HasAllowedExtension(const std::string &url, const std::vector<std::string> &extensions);

// The extensions as message line 15 lists them: each followed by ", ".
std::string ExtensionList(const std::vector<std::string> &extensions);
