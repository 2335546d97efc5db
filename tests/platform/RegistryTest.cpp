/*
 * Checks TRegistry, which keeps keys and values in an SQLite file under the user's configuration
 * folder, by reading and seeding that file directly through the Sqlite3 helper. The RegistryTest
 * fixture points the configuration home at a scratch folder with ScopedConfigHome and builds a
 * TRegistry on it. Stored and Seed read or write one raw row under the fixed key, and ErrorOf
 * turns an ERegistryException into its message. The tests cover the file location, each kind's
 * type code and stored bytes, case-insensitive keys and names, and the size and type checks on
 * reads. They also cover behavior when no store can be made and all-or-nothing grouped writes.
 */
#include "platform/registry/Registry.h"
#include "platform/Exceptions.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/Sqlite3Tool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace platform;
using testing_support::ScopedConfigHome;
using testing_support::Sqlite3;
using testing_support::TempDir;

namespace {

const char *const MuraltoKey = "HKEY_CURRENT_USER\\Software\\Muralto";

class RegistryTest : public ::testing::Test {
protected:
    // The stored type and bytes of one value, as another program sees them.
    std::string Stored(const std::string &name) {
        // Gives the row as its type and hex data joined by a bar, the form every expectation below
        // compares against; the name is pasted into the SQL without escaping, so it must hold no
        // single quote.
        return Sqlite3(m_home.RegistryFile(), "SELECT type, hex(data) FROM reg_value WHERE key = '" +
                                                  std::string(MuraltoKey) + "' AND name = '" + name + "'");
    }
    void Seed(const std::string &name, int type, const std::string &hexData) {
        // The values follow the table's column order of key, name, type and data, INSERT OR
        // REPLACE lets a test overwrite a row, and hexData must have an even number of hex digits
        // to form a valid X'' literal.
        Sqlite3(m_home.RegistryFile(), "INSERT OR REPLACE INTO reg_value VALUES('" + std::string(MuraltoKey) + "', '" +
                                           name + "', " + std::to_string(type) + ", X'" + hexData + "')");
    }
    // Returns "no error" when the read does not throw, while exceptions of any other type pass
    // through to the test.
    std::string ErrorOf(const std::function<void()> &read) {
        try {
            read();
        } catch (const ERegistryException &e) {
            return e.what();
        }
        return "no error";
    }

    // Declared before m_reg, so the configuration home is in place when the TRegistry is built and
    // is still in place when it is destroyed.
    ScopedConfigHome m_home;
    TRegistry m_reg;
};

} // namespace

TEST(RegistryStoreFile, FollowsXdgConfigHomeThenHome) {
    ScopedConfigHome home;
    // With the configuration home set to the scratch folder, the store lies in the application's
    // subfolder of it.
    EXPECT_EQ(RegistryStoreFile(), home.Folder() + "/muralto/registry.db");
    // A relative or empty XDG_CONFIG_HOME is ignored, as the XDG rules say.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // HOME is set to a fixed path so the fallback under HOME/.config can be compared exactly.
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    EXPECT_EQ(RegistryStoreFile(), "/home/someone/.config/muralto/registry.db");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(RegistryStoreFile(), "/home/someone/.config/muralto/registry.db");
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(RegistryTest, WritesTheBytesAndTypesOtherToolsRead) {
    // Opening with true creates the key and each parent key, as the reg_key query below shows.
    ASSERT_TRUE(m_reg.OpenKey("Software\\Muralto\\", true));
    m_reg.WriteString("text", "São Paulo");
    m_reg.WriteExpandString("expand", "%HOME%");
    m_reg.WriteInteger("number", -2);
    m_reg.WriteBool("flag", true);
    m_reg.WriteCurrency("money", TCurrency{12346});
    m_reg.WriteDateTime("when", 35065.5);
    m_reg.WriteFloat("ratio", 1.0);
    m_reg.WriteBinaryData("raw", {0x00, 0xff});

    EXPECT_EQ(Stored("text"), "1|53C3A36F205061756C6F"); // UTF-8, no terminator
    EXPECT_EQ(Stored("expand"), "2|25484F4D4525");
    // Integers and booleans are both stored as type 4 with four bytes, while currency, date-time,
    // float and raw bytes all use type 3, so a read tells those apart by the size and by which
    // Read call asks.
    EXPECT_EQ(Stored("number"), "4|FEFFFFFF");
    EXPECT_EQ(Stored("flag"), "4|01000000");
    EXPECT_EQ(Stored("money"), "3|3A30000000000000");
    EXPECT_EQ(Stored("when"), "3|00000000301FE140");
    EXPECT_EQ(Stored("ratio"), "3|000000000000F03F");
    EXPECT_EQ(Stored("raw"), "3|00FF");
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "PRAGMA journal_mode"), "wal");
    // The key and its parents exist as keys.
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "SELECT key FROM reg_key ORDER BY key"),
              "HKEY_CURRENT_USER\nHKEY_CURRENT_USER\\Software\nHKEY_CURRENT_USER\\Software\\Muralto");

    // Replacing a value keeps one row.
    m_reg.WriteInteger("NUMBER", 3);
    // LIKE ignores ASCII letter case here, so a count of one shows that writing "NUMBER" replaced
    // the "number" row instead of adding another.
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name LIKE 'number'"), "1");
    EXPECT_EQ(m_reg.ReadInteger("number"), 3);
}

TEST_F(RegistryTest, ReadsValuesSeededFromOutside) {
    // A store made by hand with the plain table layout, the key spelled in
    // another case and a text stored with its terminator.
    std::filesystem::create_directories(std::filesystem::path(m_home.RegistryFile()).parent_path());
    // The tables are created by hand before TRegistry touches the file, so these rows show that it
    // reads a store it did not make, with the key stored in lower case.
    Sqlite3(
        m_home.RegistryFile(),
        "CREATE TABLE reg_value(key TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(key, name));"
        "CREATE TABLE reg_key(key TEXT PRIMARY KEY);"
        "INSERT INTO reg_key VALUES('hkey_current_user\\software\\muralto');"
        "INSERT INTO reg_value VALUES('hkey_current_user\\software\\muralto', 'CFG_PRIORITY', 4, X'70110100');"
        "INSERT INTO reg_value VALUES('hkey_current_user\\software\\muralto', 'cfg_theme', 1, X'4E61747572657A6100');"
        "INSERT INTO reg_value VALUES('hkey_current_user\\software\\muralto', 'cfg_LastAplly', 3, X'00000000301FE140');");
    ASSERT_TRUE(m_reg.OpenKey("Software\\Muralto", false));
    // The value is stored as CFG_PRIORITY under a lower-case key, yet a mixed-case name and key
    // find it.
    EXPECT_EQ(m_reg.ReadInteger("cfg_Priority"), 70000);
    // The terminator stored with this text is not part of the string read back.
    EXPECT_EQ(m_reg.ReadString("cfg_theme"), "Natureza");
    EXPECT_EQ(m_reg.ReadDateTime("cfg_LastAplly"), 35065.5);
    // A write goes to the existing row, not to a second one in other letters.
    m_reg.WriteInteger("cfg_priority", 1);
    // The existing row is updated and takes the name as last written, in its new letter case.
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "SELECT name, hex(data) FROM reg_value WHERE type = 4"),
              "cfg_priority|01000000");
}

TEST_F(RegistryTest, ReadChecksOfEachKind) {
    ASSERT_TRUE(m_reg.OpenKey("Software\\Muralto", true));
    Seed("dword", 4, "05000000");
    Seed("short_dword", 4, "0500");
    Seed("text", 1, "616263");
    Seed("long_text", 1, "6162636465666768696A");
    Seed("empty_text", 1, "");
    Seed("bin8", 3, "0000000000000840");
    Seed("bin4", 3, "00000000");
    Seed("bin9", 3, "000000000000000000");
    Seed("multi", 7, "6100");

    struct Case {
        const char *what;
        std::function<void()> read;
        std::string error;
    };
    // Data longer than the kind can hold gives "Failed to get data", just as a missing value does,
    // and this is checked before the type, so the ten-byte text fails that way. Data with the
    // wrong type code, or too short for the kind, gives "Invalid data type" instead.
    const Case cases[] = {
        {"missing integer", [&] { m_reg.ReadInteger("none"); }, "Failed to get data for 'none'"},
        {"missing float", [&] { m_reg.ReadFloat("none"); }, "Failed to get data for 'none'"},
        {"integer from text", [&] { m_reg.ReadInteger("text"); }, "Invalid data type for 'text'"},
        {"integer from long text", [&] { m_reg.ReadInteger("long_text"); }, "Failed to get data for 'long_text'"},
        {"integer of two bytes", [&] { m_reg.ReadInteger("short_dword"); }, "Invalid data type for 'short_dword'"},
        {"date from integer", [&] { m_reg.ReadDateTime("dword"); }, "Invalid data type for 'dword'"},
        {"currency of four bytes", [&] { m_reg.ReadCurrency("bin4"); }, "Invalid data type for 'bin4'"},
        {"float of nine bytes", [&] { m_reg.ReadFloat("bin9"); }, "Failed to get data for 'bin9'"},
        {"text from integer", [&] { m_reg.ReadString("dword"); }, "Invalid data type for 'dword'"},
        {"text from multi-string", [&] { m_reg.ReadString("multi"); }, "Invalid data type for 'multi'"},
        {"binary from text", [&] { m_reg.ReadBinaryData("text"); }, "Invalid data type for 'text'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf(c.read), c.error) << c.what;

    EXPECT_EQ(m_reg.ReadInteger("dword"), 5);
    // ReadBool accepts the integer row, so a stored 5 reads as true.
    EXPECT_TRUE(m_reg.ReadBool("dword"));
    EXPECT_EQ(m_reg.ReadFloat("bin8"), 3.0);
    // ReadString gives an empty string for a missing value instead of throwing, unlike the other
    // reads; only ValueExists tells that case apart from a stored empty text.
    EXPECT_EQ(m_reg.ReadString("none"), "");
    EXPECT_EQ(m_reg.ReadString("empty_text"), "");
    EXPECT_TRUE(m_reg.ValueExists("empty_text"));
    EXPECT_FALSE(m_reg.ValueExists("none"));
    // A type code outside the known kinds is reported as rdUnknown rather than raising an error.
    EXPECT_EQ(m_reg.GetDataType("multi"), TRegDataType::rdUnknown);
    EXPECT_EQ(m_reg.GetDataType("bin8"), TRegDataType::rdBinary);
}

TEST_F(RegistryTest, DateTimeOutsideTheCalendarIsInvalid) {
    ASSERT_TRUE(m_reg.OpenKey("Software\\Muralto", true));
    Seed("nan", 3, "000000000000F87F");
    Seed("huge", 3, "0000000000001C7F");
    Seed("negative_ok", 3, "0000000000000040");
    // ReadDateTime checks the value itself, not only its size and type, so rows of the right size
    // and type can still be refused.
    EXPECT_EQ(ErrorOf([&] { m_reg.ReadDateTime("nan"); }), "Invalid data type for 'nan'");
    EXPECT_EQ(ErrorOf([&] { m_reg.ReadDateTime("huge"); }), "Invalid data type for 'huge'");
    EXPECT_EQ(m_reg.ReadDateTime("negative_ok"), 2.0);
    // A float has no such limit.
    EXPECT_GT(m_reg.ReadFloat("huge"), 1e300);
}

TEST_F(RegistryTest, KeysIgnoreLetterCaseAndOpenRelative) {
    // Leading and trailing backslashes are accepted around an absolute path.
    ASSERT_TRUE(m_reg.OpenKey("\\Software\\Muralto\\", true));
    m_reg.WriteString("cfg_lang", "langEN.xml");
    ASSERT_TRUE(m_reg.OpenKey("\\SOFTWARE\\muralto", false));
    EXPECT_EQ(m_reg.ReadString("CFG_LANG"), "langEN.xml");
    // CurrentPath keeps the spelling of the last OpenKey call, minus the leading backslash, rather
    // than the spelling stored in the file.
    EXPECT_EQ(m_reg.CurrentPath(), "SOFTWARE\\muralto");

    // A path without a leading backslash opens below the current key.
    ASSERT_TRUE(m_reg.OpenKey("Sub", true));
    EXPECT_EQ(m_reg.CurrentPath(), "SOFTWARE\\muralto\\Sub");
    EXPECT_TRUE(m_reg.KeyExists("\\Software\\Muralto\\sub"));
    EXPECT_FALSE(m_reg.OpenKey("\\Software\\Missing", false));
    // A failed open leaves no current key at all rather than keeping the one opened before.
    EXPECT_FALSE(m_reg.HasCurrentKey());
    EXPECT_FALSE(m_reg.KeyExists("\\Software\\Missing"));
}

TEST(RegistryWithoutStore, WorksWithoutAnOpenKey) {
    // A store that cannot be created: its folder would lie below a plain file.
    TempDir dir;
    dir.Write("file", "x");
    ScopedConfigHome home;
    // Set after ScopedConfigHome so that it replaces the scratch home with a path that lies below
    // a plain file.
    setenv("XDG_CONFIG_HOME", dir.File("file").c_str(), 1);

    TRegistry reg;
    // With no store, reads act as for a missing value: text gives an empty string and an integer
    // read throws, while any write throws "Failed to set data".
    EXPECT_FALSE(reg.OpenKey("Software\\Muralto", true));
    EXPECT_EQ(reg.ReadString("cfg_lang"), "");
    try {
        reg.ReadInteger("cfg_Action");
        ADD_FAILURE();
    } catch (const ERegistryException &e) {
        EXPECT_STREQ(e.what(), "Failed to get data for 'cfg_Action'");
    }
    try {
        reg.WriteString("cfg_lang", "x");
        ADD_FAILURE();
    } catch (const ERegistryException &e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'cfg_lang'");
    }
}

TEST_F(RegistryTest, WritesTogetherAreAllOrNone) {
    ASSERT_TRUE(m_reg.OpenKey("Software\\Muralto", true));
    m_reg.WriteString("a", "old");
    m_reg.WriteInteger("b", 1);

    // Work that fails half-way stores nothing of what it wrote.
    EXPECT_THROW(m_reg.WriteTogether([&] {
        m_reg.WriteString("a", "new");
        m_reg.WriteInteger("b", 2);
        m_reg.WriteInteger("c", 3);
        throw std::runtime_error("stopped half-way");
    }),
                 std::runtime_error);
    EXPECT_EQ(m_reg.ReadString("a"), "old");
    EXPECT_EQ(m_reg.ReadInteger("b"), 1);
    EXPECT_FALSE(m_reg.ValueExists("c"));

    // Work that completes stores every value, readable by another accessor.
    m_reg.WriteTogether([&] {
        m_reg.WriteString("a", "new");
        m_reg.WriteInteger("b", 2);
    });
    // A second TRegistry reads the same file, which shows that the grouped writes reached the
    // store and were not merely held by m_reg.
    TRegistry other;
    ASSERT_TRUE(other.OpenKey("Software\\Muralto", false));
    EXPECT_EQ(other.ReadString("a"), "new");
    EXPECT_EQ(other.ReadInteger("b"), 2);
    // And writes after it go straight to the store again.
    m_reg.WriteInteger("b", 3);
    EXPECT_EQ(other.ReadInteger("b"), 3);
}
