#pragma once
// The agent's built-in message lines, 57 of them, numbered from 0.

#include <string>
#include <vector>

const std::vector<std::string> &AgentMessageLines();
