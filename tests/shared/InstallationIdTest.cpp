/*
 * Tests the per-user installation identifier, which is 32 lowercase hex characters stored with a
 * newline in a file under the config home. The fixture points XDG_CONFIG_HOME at a temporary
 * folder and clears the identifier held in memory, so each test starts like a new program start.
 * It then puts back or unsets the variable it found.
 */
#include "shared/InstallationId.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using testing_support::TempDir;

namespace {
class InstallationIdFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char *old = std::getenv("XDG_CONFIG_HOME"))
            m_previous = old;
        setenv("XDG_CONFIG_HOME", m_home.Path().c_str(), 1);
        // Clearing after the variable changes makes the next InstallationId read from the new
        // folder.
        ResetInstallationIdForTesting();
    }
    void TearDown() override {
        if (m_previous)
            setenv("XDG_CONFIG_HOME", m_previous->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ResetInstallationIdForTesting();
    }
    TempDir m_home;
    std::optional<std::string> m_previous;
};
} // namespace

TEST_F(InstallationIdFixture, OneIdentifierPerUserKeptAcrossStarts) {
    const std::string id = InstallationId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(m_home.Read("muralto/installation-id"), id + "\n");

    ResetInstallationIdForTesting(); // a new start of a program
    // After the reset the identifier is read again from its file and not made anew.
    EXPECT_EQ(InstallationId(), id);

    // A damaged file is replaced by a fresh identifier.
    m_home.Write("muralto/installation-id", "not an id\n");
    ResetInstallationIdForTesting();
    // Content that is not a valid identifier is replaced, and the new identifier is written back
    // in its place.
    const std::string fresh = InstallationId();
    EXPECT_NE(fresh, id);
    EXPECT_EQ(m_home.Read("muralto/installation-id"), fresh + "\n");
}

TEST_F(InstallationIdFixture, AnotherUserGetsAnotherIdentifier) {
    const std::string first = InstallationId();
    TempDir other;
    setenv("XDG_CONFIG_HOME", other.Path().c_str(), 1);
    // A separate config home has no identifier file yet, so a new one is made.
    ResetInstallationIdForTesting();
    EXPECT_NE(InstallationId(), first);
}
