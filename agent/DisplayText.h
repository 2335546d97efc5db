#pragma once
// The short form of a path or URL that the agent's window shows: a text of
// more than 36 characters keeps only its last segment after the last "\" or
// "/"; a shorter one loses its drive letter before ":\". Either way "..." goes
// in front.

#include <string>

std::string ShortenPathForDisplay(const std::string &s);
