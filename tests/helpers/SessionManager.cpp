// A small X session manager for the end-to-end tests: programs started with
// its SESSION_MANAGER value register with it as with any session manager,
// and on SIGUSR1 it ends the session as a log-out does: it asks each client
// to save for a shutdown (interaction allowed), and tells each one that has
// saved to die. It reports what happens on its standard output, one line per
// event, and ends once every client of the ended session has closed.
//
// Usage: session_manager FILE (FILE receives the SESSION_MANAGER value)

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set only by the SIGUSR1 handler and read at the top of each turn of the main loop; the signal
// interrupts poll, and otherwise the 200 ms poll timeout bounds how long the loop takes to see it.
volatile sig_atomic_t g_endSession = 0;

extern "C" void OnEndSession(int) { g_endSession = 1; }

// One per session client, created when a client connects; sms is cleared when its connection
// closes, and registered turns true only after the client registers, so the shutdown asks only
// live clients that have finished registering.
struct Client {
    SmsConn sms = nullptr;
    bool registered = false;
};

// One per accepted ICE connection; open turns false when the client closes it or it fails, and the
// session ends once none is open.
struct Connection {
    IceConn ice = nullptr;
    bool open = true;
};

std::vector<Client *> g_clients;
std::vector<Connection> g_connections;

// Flushed after each line so that the test reading the output sees every event at once, not when a
// buffer fills.
void Report(const char *event) {
    std::printf("%s\n", event);
    std::fflush(stdout);
}

// The previous id is freed unused, so every client gets a newly generated id rather than one it
// had before.
Status OnRegisterClient(SmsConn sms, SmPointer data, char *previousId) {
    auto *client = static_cast<Client *>(data);
    std::free(previousId);
    char *id = SmsGenerateClientID(sms);
    SmsRegisterClientReply(sms, id);
    std::free(id);
    client->registered = true;
    Report("registered");
    return 1;
}

// Interaction is granted at once, without queueing behind other clients.
void OnInteractRequest(SmsConn sms, SmPointer, int) {
    Report("interaction allowed");
    SmsInteract(sms);
}

void OnInteractDone(SmsConn, SmPointer, Bool cancelShutdown) {
    Report(cancelShutdown ? "interaction done, shutdown cancelled" : "interaction done");
}

// Saves a client asks for itself are ignored; a shutdown starts only from SIGUSR1.
void OnSaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

// Phase 2 is granted at once, since nothing else is waited for.
void OnSaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

// A failed save cancels the shutdown for this client alone. A successful one is followed at once
// by Die, so a client that has saved is then expected to close its connection.
void OnSaveYourselfDone(SmsConn sms, SmPointer, Bool success) {
    if (!success) {
        Report("saved: shutdown refused");
        SmsShutdownCancelled(sms);
        return;
    }
    Report("saved");
    SmsDie(sms);
    Report("die sent");
}

// The ICE connection is taken before SmsCleanUp releases the session connection. Turning off
// shutdown negotiation makes IceCloseConnection close at once instead of waiting on the peer. The
// matching Connection is marked closed so that the main loop's check for open connections sees it.
void OnCloseConnection(SmsConn sms, SmPointer data, int count, char **reasons) {
    SmFreeReasons(count, reasons);
    auto *client = static_cast<Client *>(data);
    client->sms = nullptr;
    IceConn ice = SmsGetIceConnection(sms);
    SmsCleanUp(sms);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (Connection &c : g_connections)
        if (c.ice == ice)
            c.open = false;
    Report("closed");
}

// Properties are not kept: each one handed over is freed, and GetProperties answers with none.
void OnSetProperties(SmsConn, SmPointer, int count, SmProp **properties) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void OnDeleteProperties(SmsConn, SmPointer, int count, char **names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void OnGetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

// Every callback gets the same Client as its data, which lets OnCloseConnection clear that
// client's sms.
Status OnNewClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **) {
    auto *client = new Client;
    client->sms = sms;
    g_clients.push_back(client);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client = {OnRegisterClient, client};
    callbacks->interact_request = {OnInteractRequest, client};
    callbacks->interact_done = {OnInteractDone, client};
    callbacks->save_yourself_request = {OnSaveYourselfRequest, client};
    callbacks->save_yourself_phase2_request = {OnSaveYourselfPhase2Request, client};
    callbacks->save_yourself_done = {OnSaveYourselfDone, client};
    callbacks->close_connection = {OnCloseConnection, client};
    callbacks->set_properties = {OnSetProperties, client};
    callbacks->delete_properties = {OnDeleteProperties, client};
    callbacks->get_properties = {OnGetProperties, client};
    return 1;
}

// No authentication: the test's clients run on this machine as this user.
Bool AcceptHost(char *) { return True; }

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    char error[256] = {};
    // The session protocol is registered before listening, so that accepted connections can set it
    // up.
    if (!SmsInitialize("muralto-tests", "1.0", OnNewClient, nullptr, AcceptHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], AcceptHost);
    // The network id list is the SESSION_MANAGER value. It is written to FILE.part and then
    // renamed to FILE, so a test waiting for FILE never reads half of it.
    char *ids = IceComposeNetworkIdList(count, listeners);
    const std::string file = argv[1];
    const std::string part = file + ".part";
    FILE *out = std::fopen(part.c_str(), "w");
    if (!out || std::fprintf(out, "%s\n", ids) < 0 || std::fclose(out) != 0 ||
        std::rename(part.c_str(), file.c_str()) != 0) {
        std::perror(file.c_str());
        return 1;
    }
    std::free(ids);

    struct sigaction action = {};
    action.sa_handler = OnEndSession;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);

    bool ending = false;
    for (;;) {
        // The ending flag makes a second SIGUSR1 ask no one again. Each client is asked to save
        // both kinds of state for a shutdown, with any interaction and not fast.
        if (g_endSession && !ending) {
            ending = true;
            int asked = 0;
            for (Client *client : g_clients)
                if (client->sms && client->registered) {
                    SmsSaveYourself(client->sms, SmSaveBoth, True, SmInteractStyleAny, False);
                    ++asked;
                }
            Report(asked ? "shutdown asked" : "shutdown asked of nobody");
        }
        // This check runs before the poll, so with no connection open the session ends at once.
        // For example, a signal with no clients prints "shutdown asked of nobody" and then
        // "session ended".
        if (ending) {
            bool open = false;
            for (const Connection &c : g_connections)
                open = open || c.open;
            if (!open) {
                Report("session ended");
                return 0;
            }
        }
        // The poll set is rebuilt on each turn: listeners first at 0 to count-1, then open
        // connections, with watched holding each connection's IceConn so that fds[count + i] maps
        // back to it.
        std::vector<pollfd> fds;
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        std::vector<IceConn> watched;
        for (const Connection &c : g_connections)
            if (c.open) {
                fds.push_back({IceConnectionNumber(c.ice), POLLIN, 0});
                watched.push_back(c.ice);
            }
        if (poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        for (int i = 0; i < count; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(listeners[i], &status);
            if (!ice)
                continue;
            // A new connection processes its setup messages until it is accepted or rejected; only
            // accepted ones are kept.
            while (IceConnectionStatus(ice) == IceConnectPending)
                if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError)
                    break;
            if (IceConnectionStatus(ice) == IceConnectAccepted)
                g_connections.push_back({ice, true});
            else
                IceCloseConnection(ice);
        }
        // Hang-ups and errors are processed too, so that a dropped peer shows up as an I/O error.
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (!(fds[count + i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // A message may have closed the connection meanwhile.
            Connection *known = nullptr;
            for (Connection &c : g_connections)
                if (c.ice == watched[i] && c.open)
                    known = &c;
            if (!known)
                continue;
            // The known->open check skips connections that OnCloseConnection has already closed
            // while processing; any other I/O error is reported as lost.
            if (IceProcessMessages(known->ice, nullptr, nullptr) == IceProcessMessagesIOError && known->open) {
                known->open = false;
                IceSetShutdownNegotiation(known->ice, False);
                IceCloseConnection(known->ice);
                Report("connection lost");
            }
        }
    }
}
