#pragma once
// The key codes that the key handlers compare (13 Enter, 46 Delete, and so
// on): one fixed numbering, whatever Qt's own key values are.

namespace platform {

enum : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
};

// The virtual key of a Qt key; 0 for keys without one here.
int VirtualKeyFromQt(int qtKey);

} // namespace platform
