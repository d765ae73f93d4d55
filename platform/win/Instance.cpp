/*
 * Implements what the instance pieces share: a command table, the socket's place, the client side
 * and one connection's reading. One table links each command's text, enum value and window
 * message, and every lookup scans it. The socket path uses the runtime folder when it is absolute,
 * or else a per-user folder under /tmp that must prove private. A client sends one line and then
 * waits for the instance to close the connection. Server connections build lines byte by byte, and
 * accepting keeps only same-user clients, up to the room given.
 */
#include "platform/win/Instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/win/ErrnoMessage.h"
#include "platform/win/Message.h"

namespace win {

namespace {

constexpr std::string_view kSocketName = "orvanta.sock";

struct CommandEntry {
    std::string_view text;
    InstanceCommand command;
    UINT message;
};

// Parsing, text and message lookups all scan these rows, so a new command needs only a new row
// here and a new enum value.
constexpr std::array kCommands{
    CommandEntry{"close", InstanceCommand::Close, WM_CLOSE},
    CommandEntry{"hide", InstanceCommand::Hide, WM_KXW_HIDE},
    CommandEntry{"show", InstanceCommand::Show, WM_KXW_SHOW},
};

const CommandEntry& EntryOf(InstanceCommand command)
{
    for (const CommandEntry& entry : kCommands) {
        if (entry.command == command)
            return entry;
    }
    // Only a value missing from the table reaches this, and it is then read as the first row,
    // close.
    return kCommands.front();
}

} // namespace

bool MakeInstanceAddress(const std::filesystem::path& path, sockaddr_un* address)
{
    const std::string& text = path.native();
    *address = {};
    address->sun_family = AF_UNIX;
    // The copy below includes the terminating NUL, so the text must be at least one byte shorter
    // than sun_path.
    if (text.empty() || text.size() >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, text.c_str(), text.size() + 1);
    return true;
}

namespace {

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view kBlank = " \t\r";
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    // For "  hide\r", first is 2 and the last kept index is 5, so substr(2, 4) gives "hide".
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

bool SameUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // Peer credentials that cannot be read count as another user, so the client is dropped.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

// A private folder of ours: made when missing, refused when it is anybody
// else's or open to others.
bool PrivateFolder(const std::filesystem::path& folder, std::string* error)
{
    // An existing folder passes here and is checked below exactly like a new one.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = ErrnoMessage("cannot create " + folder.string());
        return false;
    }
    // lstat does not follow a symlink at this name, so a link fails the S_ISDIR test instead of
    // standing for its target.
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        *error = ErrnoMessage("cannot inspect " + folder.string());
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 0077) != 0) {
        *error = folder.string() + " is not a private folder of this user";
        return false;
    }
    return true;
}

} // namespace

std::optional<InstanceCommand> ParseInstanceCommand(std::string_view line)
{
    const std::string_view text = Trim(line);
    for (const CommandEntry& entry : kCommands) {
        if (entry.text == text)
            return entry.command;
    }
    return std::nullopt;
}

std::string_view InstanceCommandText(InstanceCommand command) { return EntryOf(command).text; }

UINT MessageForInstanceCommand(InstanceCommand command) { return EntryOf(command).message; }

std::optional<std::filesystem::path> InstanceSocketPath(std::string* error)
{
    std::string ignored;
    std::string& message = error ? *error : ignored;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder must be absolute to count at all.
    if (runtime && runtime[0] == '/')
        return std::filesystem::path(runtime) / kSocketName;
    const std::filesystem::path folder = "/tmp/orvanta-" + std::to_string(getuid());
    if (!PrivateFolder(folder, &message))
        return std::nullopt;
    return folder / kSocketName;
}

bool SendInstanceCommand(const std::filesystem::path& socketPath, InstanceCommand command,
                         std::chrono::milliseconds wait)
{
    sockaddr_un address;
    if (!MakeInstanceAddress(socketPath, &address))
        return false;
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    // Bounds the connect and the send as well: a listener that stopped
    // accepting cannot hold the caller.
    const auto waitMs = std::max<std::chrono::milliseconds::rep>(wait.count(), 1);
    // A zero timeval would turn the send timeout off, hence the floor of 1 ms. For example, 1500
    // ms gives 1 s and 500000 µs.
    timeval timeout{static_cast<time_t>(waitMs / 1000), static_cast<suseconds_t>((waitMs % 1000) * 1000)};
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    const std::string line = std::string(InstanceCommandText(command)) + "\n";
    // MSG_NOSIGNAL turns a vanished listener into an error instead of SIGPIPE. A partial send
    // counts as failure.
    if (send(fd.Get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return false;

    // The instance keeps the connection until it ends: wait for that.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Running out of time still returns true, because the command was delivered; the instance
        // may end later.
        if (left.count() <= 0)
            break;
        pollfd entry{fd.Get(), POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[64];
        const ssize_t got = read(fd.Get(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        // Whatever the instance writes is thrown away; only end of stream or an error ends the
        // wait.
        if (got <= 0)
            break; // closed: the instance has ended
    }
    return true;
}

// ---- One connection ---------------------------------------------------------

void InstanceConnection::Feed(std::string_view bytes, std::vector<InstanceCommand>& commands)
{
    for (char c : bytes) {
        if (c == '\n') {
            if (!discarding_) {
                if (auto command = ParseInstanceCommand(line_))
                    commands.push_back(*command);
            }
            line_.clear();
            discarding_ = false;
            continue;
        }
        if (discarding_)
            continue;
        line_.push_back(c);
        // The 257th byte without a newline clears the line, and the rest up to the next newline is
        // skipped.
        if (line_.size() > kMaxInstanceLine) {
            line_.clear();
            discarding_ = true;
        }
    }
}

bool InstanceConnection::Read(std::vector<InstanceCommand>& commands)
{
    for (;;) {
        char buffer[512];
        const ssize_t got = read(fd_.Get(), buffer, sizeof(buffer));
        if (got > 0) {
            Feed(std::string_view(buffer, static_cast<std::size_t>(got)), commands);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // On a non-blocking descriptor this means everything queued has been read, and the
        // connection stays open.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // End of stream or an error completes a last line that has no newline. After an over-long
        // line it only resets the discard flag.
        Feed("\n", commands);
        return false;
    }
}

AcceptedInstanceClients AcceptInstanceClients(int listener, std::size_t room)
{
    AcceptedInstanceClients accepted;
    for (;;) {
        UniqueFd client(accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Anything but an empty queue, such as running out of descriptors, is reported so the
            // caller can back off.
            accepted.failed = errno != EAGAIN && errno != EWOULDBLOCK;
            return accepted;
        }
        // A client of another user, or one beyond room, is not kept, and its descriptor goes with
        // `client` at the end of the iteration.
        if (SameUser(client.Get()) && accepted.clients.size() < room)
            accepted.clients.push_back(std::move(client));
    }
}

} // namespace win
