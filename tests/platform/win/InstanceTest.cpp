// The single-instance socket: a second instance closes the first, also
// during its start-up and when both claim at once; hide and show commands
// reach the manager window; stale sockets are replaced.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "WindowTestSupport.h"
#include "platform/win/Instance.h"
#include "platform/win/InstanceClaim.h"
#include "platform/win/InstanceServer.h"
#include "platform/win/InstanceStartupWatch.h"

namespace {

using namespace win;
using namespace std::chrono_literals;
using wintest::Received;
namespace fs = std::filesystem;

// A private temporary folder, removed with its owner.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = "/tmp/orvanta-instance-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A plain client socket, for what the command sender never sends.
class RawClient {
public:
    explicit RawClient(const fs::path& socketPath) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Connecting waits while the listener's backlog is full: a server
        // that stops accepting makes it fail instead of hanging the test.
        const timeval limit{std::chrono::seconds(testsupport::kWaitLimit).count(), 0};
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { Close(); }

    bool Connected() const { return connected_; }
    void Send(std::string_view text)
    {
        ASSERT_EQ(send(fd_, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
    }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    // Whether the other side has closed the connection.
    bool SeesEnd() const
    {
        char byte;
        return recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

// Holds the claim lock as a claim under way does.
class ClaimUnderWay {
public:
    explicit ClaimUnderWay(const fs::path& lockFile) : fd_(open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~ClaimUnderWay() { close(fd_); }
    ClaimUnderWay(const ClaimUnderWay&) = delete;
    ClaimUnderWay& operator=(const ClaimUnderWay&) = delete;

private:
    int fd_;
};

// Leaves a socket file that nobody listens on, as a killed instance does.
void LeaveStaleSocket(const fs::path& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
}

class InstanceTest : public ::testing::Test {
protected:
    InstanceTest()
    {
        windows.RegisterClass({"KXWManager", [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
                                   log.push_back({window, message, wParam, lParam});
                                   if (message == WM_DESTROY)
                                       windows.PostQuitMessage(0);
                                   return windows.DefWindowProc(window, message, wParam, lParam);
                               }});
        manager = windows.CreateWindow("KXWManager", "KXWManager", 0, 0, 0, 10, 10, nullptr);
    }

    // Claims the socket without waiting for a holder to end (a holder in
    // this test runs on this thread and cannot end meanwhile).
    std::optional<InstanceSocket> Claim()
    {
        std::string error;
        std::optional<InstanceSocket> claimed = ClaimInstanceSocket(socketPath, &error, 0ms);
        EXPECT_TRUE(claimed) << error;
        return claimed;
    }

    std::unique_ptr<InstanceServer> ClaimAndServe(InstanceServer::Handler handler = {})
    {
        std::optional<InstanceSocket> claimed = Claim();
        if (!claimed)
            return nullptr;
        return InstanceServer::Serve(loop, std::move(*claimed),
                                     handler ? handler : PostInstanceCommandsTo(windows, manager));
    }

    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const Received& entry : log)
            messages.push_back(entry.message);
        return messages;
    }

    TempFolder folder;
    const fs::path socketPath = folder.Path() / "orvanta.sock";
    MainLoop loop;
    WindowSystem windows{loop};
    std::vector<Received> log;
    HWND manager = nullptr;
};

TEST(InstanceCommandTest, CommandsAndTheirMessages)
{
    struct Case {
        const char* line;
        std::optional<InstanceCommand> command;
    };
    for (const Case c : {Case{"close", InstanceCommand::Close}, Case{"hide", InstanceCommand::Hide},
                         Case{"show", InstanceCommand::Show}, Case{" close\r", InstanceCommand::Close},
                         Case{"CLOSE", std::nullopt}, Case{"closer", std::nullopt}, Case{"", std::nullopt},
                         Case{"hide show", std::nullopt}})
        EXPECT_EQ(ParseInstanceCommand(c.line), c.command) << '"' << c.line << '"';

    EXPECT_EQ(MessageForInstanceCommand(InstanceCommand::Close), 0x0010u);
    EXPECT_EQ(MessageForInstanceCommand(InstanceCommand::Hide), 0x0402u);
    EXPECT_EQ(MessageForInstanceCommand(InstanceCommand::Show), 0x0403u);
}

TEST_F(InstanceTest, ASecondInstanceMakesTheFirstCloseAndWaitsForItToEnd)
{
    std::unique_ptr<InstanceServer> server = ClaimAndServe();
    bool found = false;
    std::thread second([&] { found = TellRunningInstanceToClose(socketPath); });

    // The first instance: WM_CLOSE destroys its window, WM_DESTROY ends the
    // loop, and the instance goes with its server.
    EXPECT_EQ(wintest::RunUntilQuit(loop, "the second instance's close to end the first one's loop"), 0);
    EXPECT_FALSE(windows.IsWindow(manager));
    const std::vector<UINT> expected{WM_CLOSE, WM_DESTROY};
    EXPECT_EQ(Messages(), expected);
    server.reset();
    second.join();
    EXPECT_TRUE(found);
    EXPECT_FALSE(fs::exists(socketPath));
}

TEST_F(InstanceTest, WithoutARunningInstanceNothingIsFound)
{
    EXPECT_FALSE(TellRunningInstanceToClose(socketPath));
    LeaveStaleSocket(socketPath);
    EXPECT_FALSE(TellRunningInstanceToClose(socketPath));
}

TEST_F(InstanceTest, HideAndShowBecomeTheManagerWindowsMessages)
{
    std::unique_ptr<InstanceServer> server = ClaimAndServe();
    EXPECT_TRUE(SendInstanceCommand(socketPath, InstanceCommand::Hide, 0ms));
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return log.size() >= 1; }));

    RawClient client(socketPath);
    ASSERT_TRUE(client.Connected());
    client.Send("show\nreload\nhide\n");
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return log.size() >= 3; }));
    const std::vector<UINT> expected{WM_KXW_HIDE, WM_KXW_SHOW, WM_KXW_HIDE};
    EXPECT_EQ(Messages(), expected);
    EXPECT_TRUE(windows.IsWindow(manager));
}

TEST_F(InstanceTest, OverlongLinesAreDroppedAndALastLineCountsAtTheEnd)
{
    std::vector<InstanceCommand> received;
    std::unique_ptr<InstanceServer> server = ClaimAndServe([&](InstanceCommand command) { received.push_back(command); });
    RawClient client(socketPath);
    ASSERT_TRUE(client.Connected());
    std::string overlong(kMaxInstanceLine * 4, 'x');
    overlong += "close\nsh";
    client.Send(overlong);
    client.Send("ow\nhide");
    client.Close();
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return received.size() >= 2; }));
    EXPECT_EQ(received, (std::vector<InstanceCommand>{InstanceCommand::Show, InstanceCommand::Hide}));
}

TEST_F(InstanceTest, AStaleSocketIsReplaced)
{
    LeaveStaleSocket(socketPath);
    std::unique_ptr<InstanceServer> server = ClaimAndServe();
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(SendInstanceCommand(socketPath, InstanceCommand::Show, 0ms));
    EXPECT_TRUE(wintest::RunUntil(loop, [&] { return !log.empty(); }));
}

TEST_F(InstanceTest, AFileThatIsNoSocketIsNeverReplaced)
{
    std::ofstream(socketPath) << "keep me";
    std::string error;
    EXPECT_EQ(ClaimInstanceSocket(socketPath, &error), std::nullopt);
    EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_regular_file(socketPath));
}

TEST_F(InstanceTest, ALaterClaimClosesTheHolderAndKeepsTheSocketWhenTheHolderEnds)
{
    std::vector<InstanceCommand> firstGot, secondGot;
    std::unique_ptr<InstanceServer> first = ClaimAndServe([&](InstanceCommand command) { firstGot.push_back(command); });
    std::unique_ptr<InstanceServer> second = ClaimAndServe([&](InstanceCommand command) { secondGot.push_back(command); });
    // The claim did not wait for the first to end; its command waits in the
    // first's queue until the first reads it.
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return !firstGot.empty(); }));
    EXPECT_EQ(firstGot, std::vector{InstanceCommand::Close});
    first.reset();
    EXPECT_TRUE(fs::exists(socketPath));

    EXPECT_TRUE(SendInstanceCommand(socketPath, InstanceCommand::Hide, 0ms));
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return !secondGot.empty(); }));
    EXPECT_EQ(secondGot, std::vector{InstanceCommand::Hide});
    EXPECT_EQ(firstGot.size(), 1u);
    second.reset();
    EXPECT_FALSE(fs::exists(socketPath));
}

// The holder ends while a later claim is under way: closing its connections
// wakes the claim, which may replace the socket file between the holder's
// look at the file and its removal. So the holder removes its file only
// under the claim lock, and leaves it to a claim that holds the lock.
TEST_F(InstanceTest, AHolderEndingDuringAClaimLeavesTheFileToTheClaim)
{
    std::optional<InstanceSocket> holder = Claim();
    ASSERT_TRUE(holder);
    {
        const ClaimUnderWay claim(folder.Path() / "orvanta.lock");
        holder.reset();
        EXPECT_TRUE(fs::exists(socketPath));
    }
    // Nobody listens there now; the next claim takes the place.
    EXPECT_FALSE(SendInstanceCommand(socketPath, InstanceCommand::Close, 0ms));
    std::optional<InstanceSocket> next = Claim();
    ASSERT_TRUE(next);
    EXPECT_TRUE(RawClient(socketPath).Connected());
}

// Until start-up ends nobody runs the main loop: the watch answers "close"
// at once on its own thread, and hands the connections, their unfinished
// lines and the waiting commands to the server.
TEST_F(InstanceTest, TheStartupWatchAnswersCloseAtOnceAndHandsTheRestToTheServer)
{
    std::optional<InstanceSocket> claimed = Claim();
    ASSERT_TRUE(claimed);
    std::atomic<int> closes = 0;
    InstanceStartupWatch watch(claimed->Listener(), [&] { ++closes; });

    RawClient early(socketPath);
    ASSERT_TRUE(early.Connected());
    early.Send("hide\nclose\nsh");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return closes == 1; }, "the watch to answer the close"));

    InstanceHandover handover = watch.Finish();
    EXPECT_EQ(handover.commands, std::vector{InstanceCommand::Hide});
    ASSERT_EQ(handover.connections.size(), 1u);
    early.Send("ow\n");
    RawClient late(socketPath); // waits in the listener's queue meanwhile
    ASSERT_TRUE(late.Connected());
    late.Send("hide\n");

    std::unique_ptr<InstanceServer> server = InstanceServer::Serve(
        loop, std::move(*claimed), PostInstanceCommandsTo(windows, manager), std::move(handover));
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return log.size() >= 3; }));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_KXW_HIDE, WM_KXW_SHOW, WM_KXW_HIDE}));
    EXPECT_EQ(closes, 1);
}

// Instances that start together claim one after the other: each claim
// closes the one before, so exactly one is left, and the socket leads to it.
TEST_F(InstanceTest, ClaimsAtTheSameInstantLeaveExactlyOneHolder)
{
    constexpr std::size_t kClaimers = 3;
    struct Claimer {
        std::optional<InstanceSocket> socket;
        std::unique_ptr<InstanceStartupWatch> watch;
        std::atomic<int> closes = 0;
    };
    std::array<Claimer, kClaimers> claimers;
    std::latch start(kClaimers);
    std::vector<std::thread> threads;
    for (Claimer& claimer : claimers) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            claimer.socket = ClaimInstanceSocket(socketPath, nullptr, 20ms);
            if (claimer.socket)
                claimer.watch = std::make_unique<InstanceStartupWatch>(claimer.socket->Listener(),
                                                                       [&claimer] { ++claimer.closes; });
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const Claimer& claimer : claimers)
        ASSERT_TRUE(claimer.watch);

    const auto closed = [&] {
        return std::count_if(claimers.begin(), claimers.end(), [](const Claimer& c) { return c.closes == 1; });
    };
    ASSERT_TRUE(testsupport::WaitUntil([&] { return closed() == kClaimers - 1; }, "each claim to close the one before"));
    Claimer& holder = *std::find_if(claimers.begin(), claimers.end(), [](const Claimer& c) { return c.closes == 0; });

    // The socket leads to the one left; nobody was told twice.
    EXPECT_TRUE(SendInstanceCommand(socketPath, InstanceCommand::Close, 0ms));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return holder.closes == 1; }, "the holder to be told to close"));
    for (const Claimer& claimer : claimers)
        EXPECT_EQ(claimer.closes, 1);

    // Those closed before leave the holder's socket file alone.
    for (Claimer& claimer : claimers) {
        claimer.watch.reset();
        if (&claimer != &holder)
            claimer.socket.reset();
    }
    EXPECT_TRUE(fs::exists(socketPath));
    holder.socket.reset();
    EXPECT_FALSE(fs::exists(socketPath));
}

TEST_F(InstanceTest, ConnectionsBeyondTheLimitAreClosed)
{
    std::unique_ptr<InstanceServer> server = ClaimAndServe();
    // Connecting waits once the listen backlog is full, so the clients come
    // from another thread while the loop accepts them.
    std::vector<std::unique_ptr<RawClient>> clients;
    std::atomic<bool> allConnected = false;
    std::thread connecting([&] {
        for (std::size_t i = 0; i < kMaxInstanceConnections + 3; ++i) {
            clients.push_back(std::make_unique<RawClient>(socketPath));
            if (!clients.back()->Connected())
                break;
        }
        allConnected = clients.back()->Connected();
    });
    // The clients are read only once the thread has made them all.
    const auto closedByServer = [&] {
        return std::count_if(clients.begin(), clients.end(), [](const auto& c) { return c->SeesEnd(); });
    };
    const bool done = wintest::RunUntil(loop, [&] { return allConnected && closedByServer() == 3; });
    connecting.join();
    ASSERT_TRUE(done) << "the server closed " << closedByServer() << " of " << clients.size()
                      << " connections, not the 3 beyond its limit";
    EXPECT_EQ(server->ConnectionCount(), kMaxInstanceConnections);
}

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            old_ = value;
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(InstanceSocketPathTest, RuntimeFolderOrAPrivateFolderInTmp)
{
    ScopedEnv keep("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(InstanceSocketPath(nullptr), fs::path("/run/user/4242/orvanta.sock"));

    const fs::path privateFolder = "/tmp/orvanta-" + std::to_string(getuid());
    for (const char* unusable : {"", "relative/dir"}) {
        setenv("XDG_RUNTIME_DIR", unusable, 1);
        EXPECT_EQ(InstanceSocketPath(nullptr), privateFolder / "orvanta.sock") << unusable;
    }
    unsetenv("XDG_RUNTIME_DIR");
    std::string error;
    ASSERT_EQ(InstanceSocketPath(&error), privateFolder / "orvanta.sock") << error;
    struct stat info {};
    ASSERT_EQ(lstat(privateFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder that others may enter is refused, never used.
    chmod(privateFolder.c_str(), 0755);
    EXPECT_EQ(InstanceSocketPath(&error), std::nullopt);
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    chmod(privateFolder.c_str(), 0700);
}

} // namespace
