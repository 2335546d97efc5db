#pragma once
// The console's built-in message lines, 88 of them, numbered from 0.

#include <string>
#include <vector>

const std::vector<std::string> &ConsoleMessageLines();
