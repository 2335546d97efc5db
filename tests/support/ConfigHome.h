#pragma once
// Points XDG_CONFIG_HOME at a temporary folder for the lifetime of the object,
// so that a test never reads or writes the user's own registry store.

#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace testing_support {

class ScopedConfigHome {
public:
    ScopedConfigHome();
    ~ScopedConfigHome();
    ScopedConfigHome(const ScopedConfigHome &) = delete;
    ScopedConfigHome &operator=(const ScopedConfigHome &) = delete;

    std::string Folder() const { return m_dir.Path().string(); }
    // The registry store's file under this folder.
    std::string RegistryFile() const { return m_dir.File("muralto/registry.db"); }

private:
    TempDir m_dir;
    std::optional<std::string> m_previous;
};

} // namespace testing_support
