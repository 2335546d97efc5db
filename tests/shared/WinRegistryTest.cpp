/*
 * Tests TWinRegistry, which reads and writes values described by "name|value|Type" lines under a
 * path below HKEY_CURRENT_USER. The fixture points XDG_CONFIG_HOME at a temporary folder, so the
 * values land in an SQLite file that Stored inspects through the sqlite3 tool. It also captures
 * message boxes through ScopedDialogs, which lets the tests check when a malformed line shows a
 * message and when a failure throws instead. The tests cover line splitting, the stored form of
 * each type, conversion and read errors, path changes, and WriteAll stopping at the first error. A
 * final test has two writer processes sharing one key.
 */
#include "shared/WinRegistry.h"

#include "platform/Exceptions.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/Sqlite3Tool.h"
#include "tests/support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace platform;
using testing_support::ScopedConfigHome;
using testing_support::ScopedDialogs;
using testing_support::Sqlite3;

namespace {

// The key as it appears in the store's key column. It is the fixture's path under
// HKEY_CURRENT_USER without its trailing backslash.
const char *const MuraltoKey = "HKEY_CURRENT_USER\\Software\\Muralto";

class WinRegistryTest : public ::testing::Test {
protected:
    // Returns the row as "type|hexdata" the way the sqlite3 tool prints it, or empty text when
    // there is no such row. The name and key are pasted into the SQL inside quotes.
    std::string Stored(const std::string &name, const std::string &key = MuraltoKey) {
        return Sqlite3(m_home.RegistryFile(),
                       "SELECT type, hex(data) FROM reg_value WHERE key = '" + key + "' AND name = '" + name + "'");
    }
    // The message of the error that reading or writing the line raises.
    std::string ReadError(const std::string &line) {
        return ErrorOf([&] { m_reg.ReadValue(line); });
    }
    std::string WriteError(const std::string &line) {
        return ErrorOf([&] { m_reg.WriteValue(line); });
    }
    // Returns the message of a thrown Exception, or "no error", so a call that does not throw
    // shows up as a mismatched message. Other exception types pass through.
    static std::string ErrorOf(const std::function<void()> &call) {
        try {
            call();
        } catch (const Exception &e) {
            return e.what();
        }
        return "no error";
    }

    ScopedConfigHome m_home;
    ScopedDialogs m_dialogs;
    // Built with an empty list of lines. The path keeps its trailing backslash, which the stored
    // key does not.
    TWinRegistry m_reg{HKEY_CURRENT_USER, "Software\\Muralto\\", {}};
};

} // namespace

// Parts are split at "|", CR and LF. "|" followed by LF counts as one break, but "\r|" counts as
// two and gives an empty part. Of the trailing separators only the last is absorbed, so
// "a|b|String||" has four parts. The empty line has no parts, while "|" has one empty part.
TEST(WinRegistrySplit, PartsOfALine) {
    struct Case {
        const char *line;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"App_Top|0|Integer", {"App_Top", "0", "Integer"}},
        {"cfg_ProxyIP||String", {"cfg_ProxyIP", "", "String"}},
        {"cfg_ProxyIP| |String", {"cfg_ProxyIP", " ", "String"}},
        {"a|b|String|", {"a", "b", "String"}},      // a final "|" only ends the third part
        {"a|b|String||", {"a", "b", "String", ""}}, // a second one starts a fourth, empty part
        {"a|b|", {"a", "b"}},                       // no type part
        {"", {}},
        {"|", {""}},
        {"a|b\r\nc|String", {"a", "b", "c", "String"}}, // line breaks split too
        {"a|\nb|String", {"a", "b", "String"}},         // "|" then LF is one break
        {"a\r|b|String", {"a", "", "b", "String"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TWinRegistry::SplitLine(c.line), c.parts) << c.line;
}

TEST_F(WinRegistryTest, StorageOfEachType) {
    struct Case {
        const char *line;
        const char *stored;
        TVarType type;
        const char *readBack;
    };
    // Currency rounds to four places on read ("1.2346"). Date, DateTime and Time all come back as
    // varDate, so a Time reads back on 30/12/1899.
    const Case cases[] = {
        {"s|Olá mundo|String", "1|4F6CC3A1206D756E646F", TVarType::varString, "Olá mundo"},
        {"i|-1|Integer", "4|FFFFFFFF", TVarType::varInteger, "-1"},
        {"b|True|Boolean", "4|01000000", TVarType::varBoolean, "True"},
        {"c|1.23456|Currency", "3|3A30000000000000", TVarType::varCurrency, "1.2346"},
        {"d|01/01/1996|Date", "3|00000000201FE140", TVarType::varDate, "01/01/1996"},
        {"dt|01/01/1996 12:00:00|DateTime", "3|00000000301FE140", TVarType::varDate, "01/01/1996 12:00:00"},
        {"f|0.5|Float", "3|000000000000E03F", TVarType::varDouble, "0.5"},
        {"t|06:00:00|Time", "3|000000000000D03F", TVarType::varDate, "30/12/1899 06:00:00"},
    };
    for (const Case &c : cases) {
        m_reg.WriteValue(c.line);
        const std::string name = TWinRegistry::SplitLine(c.line)[0];
        EXPECT_EQ(Stored(name), c.stored) << c.line;
        // Reading ignores the middle part.
        const TVariant v = m_reg.ReadValue(name + "|ignored|" + TWinRegistry::SplitLine(c.line)[2]);
        EXPECT_EQ(v.VarType(), c.type) << c.line;
        EXPECT_EQ(v.AsString(), c.readBack) << c.line;
    }
    // No type in the table shows a message box.
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

// Only the exact word "True" stores a set flag. "true", "TRUE", "1" and empty text all store the
// same value as "False". Reading as Boolean, though, takes any non-zero integer as true.
TEST_F(WinRegistryTest, BooleanIsTrueOnlyForTheExactWord) {
    struct Case {
        const char *text;
        const char *stored;
    };
    const Case cases[] = {{"True", "4|01000000"}, {"true", "4|00000000"},  {"TRUE", "4|00000000"},
                          {"1", "4|00000000"},    {"False", "4|00000000"}, {"", "4|00000000"}};
    for (const Case &c : cases) {
        m_reg.WriteValue(std::string("flag|") + c.text + "|Boolean");
        EXPECT_EQ(Stored("flag"), c.stored) << c.text;
    }
    // Any non-zero number reads back as true.
    m_reg.WriteValue("flag|7|Integer");
    EXPECT_TRUE(m_reg.ReadValue("flag||Boolean").AsBoolean());
    m_reg.WriteValue("flag|-1|Integer");
    EXPECT_TRUE(m_reg.ReadValue("flag||Boolean").AsBoolean());
    m_reg.WriteValue("flag|0|Integer");
    EXPECT_FALSE(m_reg.ReadValue("flag||Boolean").AsBoolean());
}

// Currency is kept as a count of ten-thousandths: 1.23456 becomes 12346, -0.00004 rounds to 0, and
// -2.5 becomes -25000. "1e20" is rejected with the floating point message, and the earlier -25000
// stays stored.
TEST_F(WinRegistryTest, CurrencyCountsTenThousandths) {
    m_reg.WriteValue("money|1.23456|Currency");
    EXPECT_EQ(Stored("money"), "3|3A30000000000000"); // 12346
    EXPECT_EQ(m_reg.ReadValue("money||Currency").AsCurrency(), TCurrency{12346});
    EXPECT_DOUBLE_EQ(m_reg.ReadValue("money||Currency").AsFloat(), 1.2346);
    m_reg.WriteValue("money|-0.00004|Currency");
    EXPECT_EQ(m_reg.ReadValue("money||Currency").AsCurrency(), TCurrency{0});
    m_reg.WriteValue("money|-2.5|Currency");
    EXPECT_EQ(m_reg.ReadValue("money||Currency").AsCurrency(), TCurrency{-25000});
    EXPECT_EQ(WriteError("money|1e20|Currency"), "'1e20' is not a valid floating point value");
    EXPECT_EQ(m_reg.ReadValue("money||Currency").AsCurrency(), TCurrency{-25000})
        << "a failed write keeps the old value";
}

// Each bad text raises an error that quotes it, and no row for "v" is ever stored. The "1,5" case
// shows that a comma is not taken as a decimal separator.
TEST_F(WinRegistryTest, ConversionErrorsWriteNothing) {
    struct Case {
        const char *line;
        const char *error;
    };
    const Case cases[] = {
        {"v|abc|Integer", "'abc' is not a valid integer value"},
        {"v| |Integer", "' ' is not a valid integer value"},
        {"v|1,5|Float", "'1,5' is not a valid floating point value"},
        {"v|x|Currency", "'x' is not a valid floating point value"},
        {"v|32/01/1996|Date", "'32/01/1996' is not a valid date"},
        {"v|01/01/1996 25:00:00|DateTime", "'01/01/1996 25:00:00' is not a valid date and time"},
        {"v|25:00|Time", "'25:00' is not a valid time"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WriteError(c.line), c.error) << c.line;
    EXPECT_EQ(Stored("v"), "");
}

// A missing String reads as an empty varString, but every other listed type throws "Failed to get
// data". A stored value of the wrong kind also fails. The ten-byte string read as Integer cannot
// get its data, while an Integer read as Float or String gives "Invalid data type".
TEST_F(WinRegistryTest, ReadErrorsAndMissingValues) {
    // The first read creates the key.
    EXPECT_EQ(ReadError("cfg_Action|0|Integer"), "Failed to get data for 'cfg_Action'");
    EXPECT_EQ(
        Sqlite3(m_home.RegistryFile(), "SELECT count(*) FROM reg_key WHERE key = '" + std::string(MuraltoKey) + "'"),
        "1");
    EXPECT_EQ(m_reg.ReadValue("cfg_lang| |String").AsString(), "");
    EXPECT_EQ(m_reg.ReadValue("cfg_lang| |String").VarType(), TVarType::varString);
    for (const char *type : {"Boolean", "Currency", "Date", "DateTime", "Float", "Time"})
        EXPECT_EQ(ReadError(std::string("none|0|") + type), "Failed to get data for 'none'") << type;

    m_reg.WriteValue("cfg_lang|langEN.xml|String");
    m_reg.WriteValue("cfg_Action|3|Integer");
    EXPECT_EQ(ReadError("cfg_lang||Integer"), "Failed to get data for 'cfg_lang'"); // ten bytes do not fit
    EXPECT_EQ(ReadError("cfg_Action||Float"), "Invalid data type for 'cfg_Action'");
    EXPECT_EQ(ReadError("cfg_Action||String"), "Invalid data type for 'cfg_Action'");
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

// Type names must match exactly, so "integer" and "Word" are unknown. Writing then stores nothing,
// and reading returns an empty variant, both without a message box.
TEST_F(WinRegistryTest, UnknownTypeNamesDoNothingSilently) {
    m_reg.WriteValue("cfg_Action|3|integer");
    m_reg.WriteValue("cfg_Action|3|Word");
    EXPECT_EQ(Stored("cfg_Action"), "");
    m_reg.WriteValue("cfg_Action|3|Integer");
    EXPECT_TRUE(m_reg.ReadValue("cfg_Action||integer").IsEmpty());
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

// Each Answer(mrOk) queues the reply to one box. The read boxes append the parts in brackets, each
// part followed by CRLF: the four parts a, b, String and "" give "a\r\nb\r\nString\r\n\r\n". The
// write box shows the bare text, and nothing is stored.
TEST_F(WinRegistryTest, MalformedLinesShowTheirMessage) {
    m_dialogs->Answer(mrOk);
    EXPECT_TRUE(m_reg.ReadValue("a|b|String||").IsEmpty());
    m_dialogs->Answer(mrOk);
    EXPECT_TRUE(m_reg.ReadValue("").IsEmpty());
    m_dialogs->Answer(mrOk);
    m_reg.WriteValue("cfg_MailUser|a|b@c|String");
    ASSERT_EQ(m_dialogs->boxes.size(), 3u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Lista de parametros incorreta[a\r\nb\r\nString\r\n\r\n]");
    EXPECT_EQ(m_dialogs->boxes[1].text, "Lista de parametros incorreta[]");
    EXPECT_EQ(m_dialogs->boxes[2].text, "Lista de parametros incorreta");
    for (const auto &box : m_dialogs->boxes)
        EXPECT_EQ(box.buttons, unsigned(mbOK));
    EXPECT_EQ(Stored("cfg_MailUser"), "");

    // A single trailing "|" is accepted.
    m_reg.WriteValue("cfg_MailUser|a@b.c|String|");
    EXPECT_EQ(m_reg.ReadValue("cfg_MailUser||String|").AsString(), "a@b.c");
    EXPECT_EQ(m_dialogs->boxes.size(), 3u);
}

// Unlike ReadValue(""), which shows a box, an empty write returns before any key is opened, so the
// store file is not even created.
TEST_F(WinRegistryTest, WritingAnEmptyLineDoesNothingAtAll) {
    m_reg.WriteValue("");
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(m_home.RegistryFile())) << "no key is opened";
}

// Lines are written in order, and the first conversion error ends the loop with false. "x" is
// valid as a String, so l0 to l3 are stored, while l4's "four" stops the loop before l5 and l6.
TEST_F(WinRegistryTest, WriteAllStopsAtTheFirstError) {
    m_reg.SetRegistryLines({"l0|0|Integer", "l1|1|Integer", "l2|x|String", "l3|True|Boolean", "l4|four|Integer",
                            "l5|5|Integer", "l6|6|Integer"});
    EXPECT_FALSE(m_reg.WriteAll());
    for (const char *name : {"l0", "l1", "l2", "l3"})
        EXPECT_NE(Stored(name), "") << name;
    EXPECT_EQ(Stored("l4"), "");
    EXPECT_EQ(Stored("l5"), "");
    EXPECT_EQ(Stored("l6"), "");

    // A malformed line shows its message and the loop goes on; an empty last
    // line does nothing.
    m_dialogs->Answer(mrOk);
    // Second run: the two-part line shows one box and the loop goes on to l6. The empty last line
    // is skipped, so WriteAll returns true.
    m_reg.SetRegistryLines({"l5|5|Integer", "bad|line", "l6|6|Integer", ""});
    EXPECT_TRUE(m_reg.WriteAll());
    EXPECT_EQ(Stored("l6"), "4|06000000");
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
}

TEST_F(WinRegistryTest, PathChangesTakeEffectAtTheNextCall) {
    // The Wallpaper value lands only under Control Panel\Desktop, and after the path is set back,
    // cfg_lang goes under the Muralto key.
    m_reg.SetPath("Control Panel\\Desktop\\");
    m_reg.WriteValue("Wallpaper|/opt/muralto/wallpaper.bmp|String");
    m_reg.SetPath("Software\\Muralto\\");
    m_reg.WriteValue("cfg_lang|x.xml|String");
    EXPECT_EQ(Stored("Wallpaper", "HKEY_CURRENT_USER\\Control Panel\\Desktop"),
              "1|2F6F70742F6D7572616C746F2F77616C6C70617065722E626D70");
    EXPECT_EQ(Stored("Wallpaper"), "");
    EXPECT_EQ(Stored("cfg_lang"), "1|782E786D6C");
    // A leading "\" is dropped.
    m_reg.SetPath("\\Software\\Muralto");
    EXPECT_EQ(m_reg.ReadValue("cfg_lang||String").AsString(), "x.xml");
}

TEST_F(WinRegistryTest, KeyThatCannotBeOpened) {
    testing_support::TempDir dir;
    dir.Write("file", "x");
    // XDG_CONFIG_HOME now names a plain file, so the store cannot be created. The fixture's
    // ScopedConfigHome puts the variable back when the fixture is destroyed.
    setenv("XDG_CONFIG_HOME", dir.File("file").c_str(), 1);
    // A String read still yields empty text, but the Integer read, the write and WriteAll all
    // report failure.
    EXPECT_EQ(m_reg.ReadValue("cfg_lang||String").AsString(), "");
    EXPECT_EQ(ReadError("cfg_Action||Integer"), "Failed to get data for 'cfg_Action'");
    EXPECT_EQ(WriteError("cfg_lang|x|String"), "Failed to set data for 'cfg_lang'");
    m_reg.SetRegistryLines({"cfg_lang|x|String"});
    EXPECT_FALSE(m_reg.WriteAll());
}

namespace {

// Starts the second program writing its own values under the shared key.
std::unique_ptr<QProcess> StartWriter(const std::string &prefix, int rounds, int values) {
    // MURALTO_REGISTRY_WRITER names the helper program. It gets the prefix, the number of rounds
    // and the number of values, and its output goes to this process's console. The caller must
    // wait for the returned process.
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(MURALTO_REGISTRY_WRITER,
                   {QString::fromStdString(prefix), QString::number(rounds), QString::number(values)});
    return process;
}

} // namespace

TEST_F(WinRegistryTest, TwoProcessesWritingOneKeyLoseNothing) {
    // Both programs save the same key at the same time, many times over; each
    // checks after every round that its own values read back as just written.
    constexpr int rounds = 60, values = 6;
    auto console = StartWriter("console", rounds, values);
    auto agent = StartWriter("agent", rounds, values);
    // This process reads along while they write.
    for (int i = 0; i < 50; ++i) {
        EXPECT_NO_THROW(m_reg.ReadValue("console0_s||String"));
        EXPECT_NO_THROW(m_reg.ReadValue("agent0_s||String"));
    }
    ASSERT_TRUE(console->waitForFinished(120000));
    ASSERT_TRUE(agent->waitForFinished(120000));
    EXPECT_EQ(console->exitCode(), 0);
    EXPECT_EQ(agent->exitCode(), 0);

    for (const std::string prefix : {"console", "agent"})
        for (int i = 0; i < values; ++i) {
            const std::string name = prefix + std::to_string(i);
            // The last round leaves each number at (rounds - 1) * 1000 + i, for example 59005 for
            // "console5". Each text reads "<prefix> round 59".
            EXPECT_EQ(m_reg.ReadValue(name + "_n||Integer").AsInteger(), (rounds - 1) * 1000 + i) << name;
            EXPECT_EQ(m_reg.ReadValue(name + "_s||String").AsString(), prefix + " round " + std::to_string(rounds - 1));
        }
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "PRAGMA integrity_check"), "ok");
    // Two prefixes, two values per name (_n and _s) and six names make 24 rows, so no value was
    // lost or duplicated.
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "SELECT count(*) FROM reg_value"), std::to_string(2 * 2 * values));
}
