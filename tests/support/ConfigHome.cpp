/*
 * Saves any existing XDG_CONFIG_HOME, points it at the object's temporary folder, and on
 * destruction restores the saved value or unsets the variable.
 */
#include "tests/support/ConfigHome.h"

#include <cstdlib>

namespace testing_support {

ScopedConfigHome::ScopedConfigHome() {
    if (const char *old = std::getenv("XDG_CONFIG_HOME"))
        m_previous = old;
    setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome() {
    if (m_previous)
        setenv("XDG_CONFIG_HOME", m_previous->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace testing_support
