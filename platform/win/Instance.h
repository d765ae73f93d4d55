#pragma once
// One running instance: a later instance tells the running one to close, and
// other programs tell it to hide or show the wallpaper, through a UNIX socket.
//
// The socket is "orvanta.sock" in $XDG_RUNTIME_DIR, or, when that is unset,
// in a private folder /tmp/orvanta-UID (mode 0700, owned by the user; a
// folder of that name that is not both is refused). The protocol is text,
// one command per line: "close", "hide", "show". Unknown and over-long lines
// are ignored, and so is anybody but the same user.
//
// A starting instance claims the socket (InstanceClaim.h) before anything
// slow; during the rest of its start-up a thread answers the socket
// (InstanceStartupWatch.h), and once the main loop runs the server does
// (InstanceServer.h). Every connection is kept open until the instance ends,
// so that a client sees the connection close when the instance is gone.
//
// This header holds what all of them share: the commands, the socket's
// place, the client side, and one connection's reading.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/UniqueFd.h"
#include "platform/win/WindowTypes.h"

struct sockaddr_un;

namespace win {

enum class InstanceCommand { Close, Hide, Show };

std::optional<InstanceCommand> ParseInstanceCommand(std::string_view line);
std::string_view InstanceCommandText(InstanceCommand command);
// The message the command becomes at the manager window: WM_CLOSE,
// WM_KXW_HIDE, WM_KXW_SHOW.
UINT MessageForInstanceCommand(InstanceCommand command);

// Longest line taken; longer ones are dropped whole.
inline constexpr std::size_t kMaxInstanceLine = 256;
// Connections an instance holds at once; more are closed at once.
inline constexpr std::size_t kMaxInstanceConnections = 16;

// Where the socket is; nothing (and a reason) when no safe folder exists.
std::optional<std::filesystem::path> InstanceSocketPath(std::string* error);
// The socket's address; false when the path does not fit in one.
bool MakeInstanceAddress(const std::filesystem::path& path, sockaddr_un* address);

// Connects to the running instance, sends the command and waits until the
// instance closes the connection (it has ended) or `wait` has passed.
// Returns whether an instance was listening and took the command.
bool SendInstanceCommand(const std::filesystem::path& socket, InstanceCommand command,
                         std::chrono::milliseconds wait);
// How long a starting instance waits for the running one to end.
inline constexpr std::chrono::milliseconds kCloseWait{400};
inline bool TellRunningInstanceToClose(const std::filesystem::path& socket)
{
    return SendInstanceCommand(socket, InstanceCommand::Close, kCloseWait);
}

// One client's connection (non-blocking): its descriptor and the line that
// is still arriving.
class InstanceConnection {
public:
    explicit InstanceConnection(UniqueFd fd) : fd_(std::move(fd)) {}

    int Fd() const { return fd_.Get(); }
    // Reads what has arrived and appends the commands of its complete lines.
    // False once the client has gone or the connection failed; a last line
    // without its newline still counts then.
    bool Read(std::vector<InstanceCommand>& commands);

private:
    void Feed(std::string_view bytes, std::vector<InstanceCommand>& commands);

    UniqueFd fd_;
    std::string line_;
    bool discarding_ = false; // inside a line that grew too long
};

// The clients waiting on a non-blocking listener. Only clients of this user
// are taken, and no more than `room`; the others are closed at once.
// `failed` tells that accepting broke off for another reason than an empty
// queue (out of descriptors): the listener then stays readable, so whoever
// watches it should pause for a while.
struct AcceptedInstanceClients {
    std::vector<UniqueFd> clients;
    bool failed = false;
};
AcceptedInstanceClients AcceptInstanceClients(int listener, std::size_t room);

// What the start-up watch hands to the server: the clients that connected
// during start-up and the commands they sent that are still to be carried out.
struct InstanceHandover {
    std::vector<InstanceConnection> connections;
    std::vector<InstanceCommand> commands;
};

} // namespace win
