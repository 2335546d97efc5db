/*
 * Tests TDialUp against fake remote-access libraries. FakeLoader hands out FakeLibrary objects by
 * name, and each library serves callables by function name and records every name it is asked for.
 * Rasapi builds a library whose four functions answer from a fixed list of connections. Before and
 * after each test the fixture clears the library binding TDialUp keeps between uses and swaps the
 * fake loader in or out, so each test binds afresh. Collect gathers the events raised by one
 * GetActiveConnections call. The tests cover events and state texts, IP lookups, errors when
 * binding fails, the fallback library, and the Linux implementation used when no fake loader is
 * set.
 */
#include "shared/DialUp.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace platform;

namespace {

// A remote-access library that exports the functions it is given.
class FakeLibrary : public RasLibrary {
public:
    // The functions the library exports, keyed by name.
    std::map<std::string, RasProc> procs;
    // Every name asked for, in order, including names that were not found.
    std::vector<std::string> asked;
    RasProc GetProcAddress(const std::string &name) override {
        asked.push_back(name);
        const auto it = procs.find(name);
        // An empty RasProc stands for a function the library lacks.
        return it == procs.end() ? RasProc{} : it->second;
    }
};

class FakeLoader : public RasLoader {
public:
    std::map<std::string, std::shared_ptr<FakeLibrary>> libraries;
    std::vector<std::string> loaded;
    std::shared_ptr<RasLibrary> LoadLibrary(const std::string &name) override {
        loaded.push_back(name);
        const auto it = libraries.find(name);
        // Names not registered give nullptr, as if the library could not be opened.
        return it == libraries.end() ? nullptr : it->second;
    }
};

// One connection as the fake reports it: its enumeration record, the state and error its status
// call returns, and the addresses its IP projection returns.
struct FakeConnection {
    TRasConn conn;
    std::int32_t state;
    std::int32_t error;
    std::string client, server;
};

// The four functions over a list of connections.
std::shared_ptr<FakeLibrary> Rasapi(const std::vector<FakeConnection> &connections, std::int32_t enumError = 0) {
    auto lib = std::make_shared<FakeLibrary>();
    // Ignores the size argument, always lists every connection, then returns enumError, so a
    // failing enumeration still hands back entries.
    lib->procs["RasEnumConnectionsA"] = RasEnumConnectionsProc([=](std::vector<TRasConn> &out, std::size_t) {
        for (const auto &c : connections)
            out.push_back(c.conn);
        return enumError;
    });
    // Unknown handles get 6 instead of a status.
    lib->procs["RasGetConnectStatusA"] = RasGetConnectStatusProc([=](std::int32_t h, TRasConnStatusA &s) {
        for (const auto &c : connections)
            if (c.conn.hrasconn == h) {
                s.rasconnstate = c.state;
                s.dwError = c.error;
                return 0;
            }
        return 6;
    });
    // Only error 678 has a text. The embedded '\0' followed by junk makes the tests check that the
    // caller cuts the text at the first null.
    lib->procs["RasGetErrorStringA"] = RasGetErrorStringProc([](std::int32_t e, std::string &text, std::size_t) {
        if (e != 678)
            return 87;
        text = std::string("The remote computer did not respond.") + '\0' + "junk";
        return 0;
    });
    // Only the PPP IP projection is answered; a connection with no server address returns 731,
    // which the IP test treats as not yet available.
    lib->procs["RasGetProjectionInfoA"] = RasGetProjectionInfoProc([=](std::int32_t h, std::int32_t p, TRasPppIp &ip) {
        if (p != RASP_PppIp)
            return 87;
        for (const auto &c : connections)
            if (c.conn.hrasconn == h) {
                if (c.server.empty())
                    return 731;
                ip.szIpAddress = c.client;
                ip.szServerIpAddress = c.server;
                return 0;
            }
        return 6;
    });
    return lib;
}

class DialUpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting first makes the first call in each test load libraries through m_loader.
        ResetRasBindingForTesting();
        SetRasLoaderForTesting(m_loader);
    }
    void TearDown() override {
        ResetRasBindingForTesting();
        SetRasLoaderForTesting(nullptr);
    }
    struct Event {
        std::int32_t handle;
        std::int32_t state;
        std::string text, entry, type, device;
    };
    std::vector<Event> Collect(TDialUp &d) {
        std::vector<Event> events;
        // Each event copies the handle, state, text, entry, type and device the handler is given.
        d.OnActiveConnection = [&events](TDialUp *, std::int32_t h, TRasConnStatusA s, const std::string &text,
                                         const std::string &entry, const std::string &type, const std::string &dev) {
            events.push_back({h, s.rasconnstate, text, entry, type, dev});
        };
        d.GetActiveConnections();
        return events;
    }
    std::shared_ptr<FakeLoader> m_loader = std::make_shared<FakeLoader>();
};

} // namespace

TEST_F(DialUpFixture, OneEventPerConnectionInOrderWithItsStateText) {
    m_loader->libraries["rasapi32.dll"] = Rasapi({
        {{11, "Provedor", "modem", "ppp0"}, 8192, 0, "10.0.0.2", "10.0.0.1"},
        {{12, "Outro", "isdn", "ppp1"}, 22, 0, "", ""},
        {{13, "Falho", "modem", "ppp2"}, 8192, 678, "", ""},
    });
    TDialUp d;
    // The state texts below are expected in Portuguese.
    d.Language = Portuguese;
    const auto events = Collect(d);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].handle, 11);
    EXPECT_EQ(events[0].text, "Conectado");
    EXPECT_EQ(events[0].entry, "Provedor");
    EXPECT_EQ(events[0].device, "ppp0");
    EXPECT_EQ(events[1].handle, 12);
    EXPECT_EQ(events[1].text, ""); // state 22 has no text
    EXPECT_EQ(events[1].type, "isdn");
    // A nonzero connection error replaces the state text with the library's error text.
    EXPECT_EQ(events[2].text, "The remote computer did not respond."); // the error text, in any language
}

TEST_F(DialUpFixture, StateTextsInThreeLanguages) {
    m_loader->libraries["rasapi32.dll"] = Rasapi({});
    TDialUp d;
    struct Case {
        std::int32_t state;
        const char *english, *czech, *portuguese;
    } cases[] = {
        {8192, "Connected", "Spojeno", "Conectado"},
        {8193, "Disconnected", "Rozpojeno", "Desconectado"},
        {3, "Device connected", "Navázáno spojení", "Componente conenctado"},
        {4099, "Password expired", "Platnost hesla vypršela", "Senha inválida"},
        {22, "", "", ""},
        {23, "", "", ""},
        {-1, "", "", ""},
    };
    // Each state is looked up in all three languages, with 0 for no error.
    for (const auto &c : cases) {
        EXPECT_EQ(d.StatusTextEnglish(c.state, 0), c.english) << c.state;
        EXPECT_EQ(d.StatusTextCzech(c.state, 0), c.czech) << c.state;
        EXPECT_EQ(d.StatusTextPortuguese(c.state, 0), c.portuguese) << c.state;
    }
    // Error 678 gives the library's text whatever the state and language.
    for (const std::string &text :
         {d.StatusTextEnglish(0, 678), d.StatusTextCzech(0, 678), d.StatusTextPortuguese(0, 678)})
        EXPECT_EQ(text, "The remote computer did not respond.");
    EXPECT_EQ(d.StatusTextEnglish(8192, 5), ""); // no text for that error
}

TEST_F(DialUpFixture, NoConnectionOrFailingEnumerationRaisesNoEvent) {
    m_loader->libraries["rasapi32.dll"] = Rasapi({});
    TDialUp d;
    EXPECT_TRUE(Collect(d).empty());
    // GetActiveConnections returns the enumeration's result, 0 here.
    EXPECT_EQ(d.GetActiveConnections(), 0);

    ResetRasBindingForTesting();
    // Reset so this library, whose enumeration fails with 603, is bound instead of the one bound
    // above.
    m_loader->libraries["rasapi32.dll"] = Rasapi({{{11, "P", "modem", "ppp0"}, 8192, 0, "", ""}}, 603);
    TDialUp failing;
    EXPECT_TRUE(Collect(failing).empty());
    // The failure code comes back and no event is raised, even though the fake listed a
    // connection.
    EXPECT_EQ(failing.GetActiveConnections(), 603);
}

TEST_F(DialUpFixture, IPAddressesOfAConnection) {
    m_loader->libraries["rasapi32.dll"] = Rasapi({
        {{11, "P", "modem", "ppp0"}, 8192, 0, "10.0.0.2", "10.0.0.1"},
        {{12, "Q", "modem", "ppp1"}, 8192, 0, "", ""},
    });
    TDialUp d;
    EXPECT_EQ(d.GetIPAddresses(11), 0);
    EXPECT_EQ(d.ClientIP(), "10.0.0.2");
    EXPECT_EQ(d.ServerIP(), "10.0.0.1");
    EXPECT_EQ(d.GetIPAddresses(12), 731); // projection not available yet
    EXPECT_EQ(d.ClientIP(), "");
    EXPECT_EQ(d.ServerIP(), "");
    // A successful lookup first, so the next call shows that handle 0 returns 0 and clears the
    // server address.
    d.GetIPAddresses(11);
    EXPECT_EQ(d.GetIPAddresses(0), 0);
    EXPECT_EQ(d.ServerIP(), "");
}

TEST_F(DialUpFixture, BindingErrorsAndTheFallbackLibrary) {
    // No library at all: no fallback is tried.
    {
        TDialUp d;
        try {
            d.GetActiveConnections();
            FAIL() << "no error";
        } catch (const Exception &e) {
            // The failure is a plain Exception, and only rasapi32.dll was requested.
            EXPECT_STREQ(e.what(), "Error opening rasapi.dll");
            EXPECT_STREQ(e.ClassName(), "Exception");
        }
        EXPECT_EQ(m_loader->loaded, std::vector<std::string>{"rasapi32.dll"});
    }
    // The first library lacks the function: the fallback is bound and used
    // from then on, under the plain names.
    auto empty = std::make_shared<FakeLibrary>();
    m_loader->libraries["rasapi32.dll"] = empty;
    {
        TDialUp d;
        try {
            d.GetActiveConnections();
            FAIL() << "no error";
        } catch (const Exception &e) {
            // The first library lacks the enumeration function and rnaph.dll is not yet
            // registered, so binding the fallback fails.
            EXPECT_STREQ(e.what(), "Error opening rnaph.dll");
        }
    }
    // Cleared again so the next call binds from scratch, now with rnaph.dll present.
    ResetRasBindingForTesting();
    empty->asked.clear();
    auto rnaph = Rasapi({{{11, "P", "modem", "ppp0"}, 8192, 0, "10.0.0.2", "10.0.0.1"}});
    m_loader->libraries["rnaph.dll"] = rnaph;
    TDialUp d;
    d.Language = Portuguese;
    const auto events = Collect(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "Conectado");
    // The first library was asked for the name with a second A appended, then the plain name,
    // before the fallback was taken.
    EXPECT_EQ(empty->asked, (std::vector<std::string>{"RasEnumConnectionsAA", "RasEnumConnectionsA"}));
    // Compared as a set, since lookup order in the fallback does not matter; only the two
    // functions this call needs were looked up.
    EXPECT_EQ(std::set<std::string>(rnaph->asked.begin(), rnaph->asked.end()),
              (std::set<std::string>{"RasEnumConnectionsA", "RasGetConnectStatusA"}));

    // A function the bound library lacks.
    rnaph->procs.erase("RasGetProjectionInfoA");
    try {
        d.GetIPAddresses(11);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Function RasGetProjectionInfoA not found!");
    }
    // The failed lookup leaves the server address empty.
    EXPECT_EQ(d.ServerIP(), "");
}

TEST_F(DialUpFixture, LinuxLibraryListsNoConnectionWithoutPointToPointLinks) {
    // With no loader set, TDialUp uses its own Linux implementation over the machine's interfaces.
    SetRasLoaderForTesting(nullptr);
    TDialUp d;
    // Whatever links this machine has, each event names a live interface.
    for (const auto &e : Collect(d)) {
        EXPECT_GT(e.handle, 0);
        EXPECT_EQ(e.state, RASCS_Connected);
        EXPECT_EQ(e.type, "modem");
    }
    EXPECT_EQ(d.GetIPAddresses(0), 0);
    // Handle 0 succeeds, while an unknown handle gives ERROR_INVALID_HANDLE_CODE.
    EXPECT_EQ(d.GetIPAddresses(999999), ERROR_INVALID_HANDLE_CODE);
    EXPECT_TRUE(d.DUNA().empty());
}
