#pragma once
// A session bus of a test's own for the programs it starts: dbus-daemon
// listening in the test's private folder with tests/player/session-bus.conf,
// which starts no service. The program then reaches neither the bus of the
// user who runs the tests (their panel, their notification daemon) nor one
// that GLib or libdbus would start over X for a program with a display and
// no bus address (dbus-launch, whose bus outlives the program). The bus is
// stopped, and waited for, when the object goes.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/ServerProcess.h"

namespace orvanta_process_test {

// An address no D-Bus library connects to and none starts a bus for: the
// program runs as without a session bus.
inline constexpr const char* kNoSessionBus = "disabled:";

class PrivateSessionBus {
public:
    // `daemon` is dbus-daemon's path; empty or failing to start, the
    // programs get no bus at all (kNoSessionBus).
    PrivateSessionBus(const std::string& daemon, const std::string& config, const std::filesystem::path& folder)
    {
        if (daemon.empty() || access(daemon.c_str(), X_OK) != 0)
            return;
        // It prints its address once it takes connections.
        const std::string listen = "unix:path=" + (folder / "bus").string();
        address_ = server_
                       .Start({daemon, "--config-file=" + config, "--nofork", "--address=" + listen,
                               std::string("--print-address=") + testserver::ServerProcess::kPipe})
                       .value_or(kNoSessionBus);
    }

    // DBUS_SESSION_BUS_ADDRESS for the programs.
    const std::string& Address() const { return address_; }

private:
    testserver::ServerProcess server_;
    std::string address_ = kNoSessionBus;
};

} // namespace orvanta_process_test
