#include "platform/win/InstanceClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/win/ErrnoMessage.h"

namespace win {

namespace {

constexpr std::string_view kLockName = "orvanta.lock";
constexpr std::chrono::milliseconds kLockRetry{10};
// How long an ending holder waits for a claim under way before it leaves
// the socket file to that claim. A claim may hold the lock while it waits
// for this very holder to end (its connection still queued at the listener,
// which closes only after the removal): that wait is a claim's close wait.
constexpr std::chrono::milliseconds kRemoveLockWait = kCloseWait;

// Holds the claim lock while it lives; holds nothing when the lock file
// cannot be opened or the lock was not had in time.
class ClaimLock {
public:
    ClaimLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
        : fd_(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (!fd_)
            return;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                fd_ = UniqueFd();
                return;
            }
            std::this_thread::sleep_for(kLockRetry);
        }
    }

    bool Held() const { return static_cast<bool>(fd_); }

private:
    // Closing the descriptor releases the lock.
    UniqueFd fd_;
};

std::filesystem::path ClaimLockFile(const std::filesystem::path& socketPath)
{
    return socketPath.parent_path() / kLockName;
}

// Binds `listener` at the socket's path. When a socket is there already,
// whoever listens on it is told to close first; then it is replaced (a
// socket nobody listens on is stale). Runs under the claim lock, so no other
// claim binds in between.
bool BindReplacingHolder(const UniqueFd& listener, const std::filesystem::path& path, const sockaddr_un& address,
                         std::chrono::milliseconds closeWait, std::string& message)
{
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    if (bind(listener.Get(), raw, sizeof(address)) == 0)
        return true;
    if (errno != EADDRINUSE) {
        message = ErrnoMessage("cannot bind " + path.string());
        return false;
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        message = path.string() + " exists and is not a socket";
        return false;
    }
    // An instance that does not end within the wait still ends later: the
    // command waits in its connection until it reads it.
    SendInstanceCommand(path, InstanceCommand::Close, closeWait);
    if ((unlink(path.c_str()) != 0 && errno != ENOENT) || bind(listener.Get(), raw, sizeof(address)) != 0) {
        message = ErrnoMessage("cannot replace " + path.string());
        return false;
    }
    return true;
}

} // namespace

InstanceSocket::InstanceSocket(UniqueFd listener, std::filesystem::path path, dev_t device, ino_t inode)
    : listener_(std::move(listener)), path_(std::move(path)), device_(device), inode_(inode)
{
}

InstanceSocket& InstanceSocket::operator=(InstanceSocket&& other) noexcept
{
    if (this != &other) {
        RemoveFileIfOurs();
        listener_ = std::move(other.listener_);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

InstanceSocket::~InstanceSocket() { RemoveFileIfOurs(); }

// Seeing that the file is still ours and removing it must not be split by a
// claim replacing it: the claim is woken by our closing its connection, so
// it may unlink and bind the moment we have looked, and our unlink would then
// take the new holder's file, leaving it unreachable. Claims replace the
// file only under the claim lock, so it is looked at and removed under that
// lock too. Without the lock in time (a claim is under way and will replace
// the file) the file is left: a socket nobody listens on refuses
// connections, and the next claim replaces it.
void InstanceSocket::RemoveFileIfOurs()
{
    if (!listener_)
        return;
    const ClaimLock lock(ClaimLockFile(path_), kRemoveLockWait);
    struct stat info {};
    if (lock.Held() && lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_)
        unlink(path_.c_str());
    listener_ = UniqueFd();
}

std::optional<InstanceSocket> ClaimInstanceSocket(const std::filesystem::path& path, std::string* error,
                                                  std::chrono::milliseconds closeWait)
{
    std::string ignored;
    std::string& message = error ? *error : ignored;
    sockaddr_un address;
    if (!MakeInstanceAddress(path, &address)) {
        message = "socket path too long: " + path.string();
        return std::nullopt;
    }
    UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener) {
        message = ErrnoMessage("cannot create a socket");
        return std::nullopt;
    }
    const ClaimLock lock(ClaimLockFile(path), kClaimLockWait);
    if (!BindReplacingHolder(listener, path, address, closeWait, message))
        return std::nullopt;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        message = ErrnoMessage("cannot inspect " + path.string());
        return std::nullopt;
    }
    InstanceSocket claimed(std::move(listener), path, info.st_dev, info.st_ino);
    // Listening before the lock goes: the next claim must find us.
    if (listen(claimed.Listener(), 8) != 0) {
        message = ErrnoMessage("cannot listen at " + path.string());
        return std::nullopt;
    }
    return claimed;
}

} // namespace win
