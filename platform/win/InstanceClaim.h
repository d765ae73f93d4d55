#pragma once
// Claiming the instance socket: the first thing a starting instance does
// after finding a display, before anything slow, so that a later instance
// can reach it at every moment of its life.
//
// Claims are taken one at a time, under an advisory lock on "orvanta.lock"
// beside the socket (released by the system when its holder dies, so a
// crashed instance never leaves it held). Under the lock the claimer tells
// whoever listens at the socket to close, waits up to `closeWait` for it to
// end, replaces the socket and listens. So however closely instances start,
// each one's claim closes the one claimed before it, and the last to claim
// is the one that runs. A socket nobody listens on (an instance was killed)
// is replaced; any other file at that path is never touched.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/win/Instance.h"
#include "platform/win/UniqueFd.h"

namespace win {

// A listening socket this instance has claimed. The socket file goes with
// it, unless a later instance has replaced the file meanwhile. The file is
// looked at and removed under the claim lock; a claim that holds the lock
// (for longer than a claim's close wait) is left to replace it.
class InstanceSocket {
public:
    InstanceSocket(UniqueFd listener, std::filesystem::path path, dev_t device, ino_t inode);
    InstanceSocket(InstanceSocket&& other) noexcept = default;
    InstanceSocket& operator=(InstanceSocket&& other) noexcept;
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;
    ~InstanceSocket();

    // Non-blocking; connections wait in its queue until somebody accepts them.
    int Listener() const { return listener_.Get(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    void RemoveFileIfOurs();

    UniqueFd listener_;
    std::filesystem::path path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// How long a claim waits for the claims before it; after that it goes on
// without the lock rather than never starting.
inline constexpr std::chrono::milliseconds kClaimLockWait{5000};

// Claims the socket at `path`, closing the instance that holds it. Nothing,
// with a reason, when the path is taken by something that is not a socket
// or the socket cannot be made.
std::optional<InstanceSocket> ClaimInstanceSocket(const std::filesystem::path& path, std::string* error,
                                                  std::chrono::milliseconds closeWait = kCloseWait);

} // namespace win
