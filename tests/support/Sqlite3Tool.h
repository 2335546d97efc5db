#pragma once
// Runs the sqlite3 command-line tool on a database file, as a user or another
// program would, to read or seed the registry store from outside.

#include <string>

namespace testing_support {

// The tool's output for the statements (rows as "a|b", one a line, without the
// final line break). Raises std::runtime_error when the tool fails.
std::string Sqlite3(const std::string &file, const std::string &sql);

} // namespace testing_support
