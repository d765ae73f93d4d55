// The programs where the system gives them only so many threads (a limit on
// processes, low memory): a preloaded pthread_create (threadshim/) fails
// every start after the first N. A run without a limit counts the starts the
// program asks for; then, for every N below that count, so that each thread
// in turn is the first refused (a thread added later included), the frame
// renderer writes the same frame and the player still plays after 15 s,
// and ends normally when told to close.
//
// The limited runs of one program run at once: each takes as long as one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/player/process/ProcessTestSupport.h"

namespace {

using namespace orvanta_process_test;

// How long the player plays before it is looked at.
constexpr auto kPlayFor = 15s;

class ThreadStartFailureTest : public ProgramProcessTest {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        // The paths taken here run without the threads that failed, so a
        // race has nothing to show; the dozens of programs started at once
        // under ThreadSanitizer would only outlast the step's limits.
        GTEST_SKIP() << "run in the AddressSanitizer build";
#endif
        ProgramProcessTest::SetUp();
    }

    // The environment of a run in `name`'s own runtime folder (so that the
    // players started at once are separate instances), its thread starts
    // logged, and, with `given`, all but the first `given` refused.
    std::vector<std::string> LimitedEnvironment(const std::string& name, std::optional<long> given) const
    {
        const std::filesystem::path ownRuntime = Runtime(name);
        std::filesystem::create_directory(ownRuntime);
        std::filesystem::permissions(ownRuntime, std::filesystem::perms::owner_all);
        std::vector<std::string> limited;
        for (const std::string& entry : environment)
            if (!entry.starts_with("XDG_RUNTIME_DIR="))
                limited.push_back(entry);
        limited.push_back("XDG_RUNTIME_DIR=" + ownRuntime.string());
        limited.push_back("LD_PRELOAD=" + std::string(ORVANTA_THREAD_SHIM));
        limited.push_back("ORVANTA_TEST_THREAD_LOG=" + ThreadLog(name).string());
        if (given)
            limited.push_back("ORVANTA_TEST_THREADS_GIVEN=" + std::to_string(*given));
        // The preloaded library comes before the sanitizer's runtime, which
        // otherwise refuses to start.
        const char* inherited = std::getenv("ASAN_OPTIONS");
        limited.push_back("ASAN_OPTIONS=" + std::string(inherited ? inherited : "") +
                          ":detect_leaks=0:verify_asan_link_order=0");
        return limited;
    }

    std::filesystem::path ThreadLog(const std::string& name) const { return folder.Path() / (name + "-threads.txt"); }
    std::filesystem::path Runtime(const std::string& name) const { return folder.Path() / ("runtime-" + name); }

    // The thread starts a run has asked for so far.
    long ThreadStarts(const std::string& name) const
    {
        const std::string log = ReadFile(ThreadLog(name));
        return long(std::count(log.begin(), log.end(), '\n'));
    }
};

std::string Given(long given) { return "given-" + std::to_string(given); }

TEST_F(ThreadStartFailureTest, TheFrameRendererDrawsTheSameFrameWithoutItsThreads)
{
    const auto render = [&](const std::string& name, std::optional<long> given) {
        return std::make_unique<Process>(
            ORVANTA_SCENE_PROGRAM, LimitedEnvironment(name, given), Errors((name + ".txt").c_str()),
            std::vector<std::string>{"render", "--embedded", "--time", "3", "--period", "100", "--size", "160x90",
                                     "--position", "fit", "--out", (folder.Path() / (name + ".png")).string()});
    };
    {
        auto counted = render("counted", std::nullopt);
        ASSERT_EQ(counted->WaitForExit(kStartLimit), std::optional<int>(0)) << ReadFile(Errors("counted.txt"));
    }
    const long starts = ThreadStarts("counted");
    ASSERT_GT(starts, 0) << "the shim saw no thread start";
    const std::string frame = ReadFile(folder.Path() / "counted.png");
    ASSERT_FALSE(frame.empty());

    std::vector<std::unique_ptr<Process>> limited;
    for (long given = 0; given < starts; ++given)
        limited.push_back(render(Given(given), given));
    for (long given = 0; given < starts; ++given) {
        const std::string name = Given(given);
        const std::optional<int> exit = limited[given]->WaitForExit(kStartLimit);
        const std::string errors = ReadFile(Errors((name + ".txt").c_str()));
        ASSERT_EQ(exit, std::optional<int>(0)) << name << ":\n" << errors;
        EXPECT_TRUE(ReadFile(folder.Path() / (name + ".png")) == frame) << name << " drew another frame";
        // Refused every thread, it says so.
        if (given == 0) {
            EXPECT_NE(errors.find("no thread could be started"), std::string::npos) << name << ":\n" << errors;
        }
    }
}

TEST_F(ThreadStartFailureTest, ThePlayerPlaysOnWithoutItsThreads)
{
    struct Run {
        std::string name;
        std::optional<long> given;
        std::unique_ptr<Process> process;
        Clock::time_point started;
    };
    const auto play = [&](const std::string& name, std::optional<long> given) {
        return Run{name, given,
                   std::make_unique<Process>(ORVANTA_PROGRAM, LimitedEnvironment(name, given),
                                             Errors((name + ".txt").c_str())),
                   Clock::now()};
    };
    const auto errors = [&](const Run& run) { return run.name + ":\n" + ReadFile(Errors((run.name + ".txt").c_str())); };
    // A limited run starts as soon as the counted one has asked for more
    // threads than it will be given, so that all of them play at once.
    std::vector<Run> runs;
    runs.push_back(play("counted", std::nullopt));
    while (Clock::now() < runs.front().started + kPlayFor) {
        for (long given = long(runs.size()) - 1; given < ThreadStarts("counted"); ++given)
            runs.push_back(play(Given(given), given));
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GT(runs.size(), 1u) << "the shim saw no thread start";

    // Each limited run comes to the thread it is refused (a loaded machine
    // may take longer than the counted run did), and plays on past it and
    // past 15 s: alive, its CPU time growing.
    for (const Run& run : runs) {
        if (!run.given)
            continue;
        const auto refused = [&] { return ThreadStarts(run.name) > *run.given || !run.process->Running(); };
        EXPECT_TRUE(testsupport::WaitUntil(refused, run.name + " to ask for the thread it is refused", kStartLimit));
    }
    std::this_thread::sleep_until(runs.back().started + kPlayFor);
    std::vector<long> ticks;
    for (const Run& run : runs) {
        ASSERT_TRUE(run.process->Running()) << errors(run);
        ticks.push_back(run.process->CpuTicks());
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_TRUE(testsupport::WaitUntil([&] { return runs[i].process->CpuTicks() > ticks[i]; },
                                           runs[i].name + "'s CPU time to grow", 10s))
            << errors(runs[i]);

    // Each ends normally when told to close: its main loop serves the socket.
    for (const Run& run : runs) {
        const std::filesystem::path socket = Runtime(run.name) / "orvanta.sock";
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                return win::SendInstanceCommand(socket, win::InstanceCommand::Close, 100ms) || !run.process->Running();
            },
            run.name + " to take the close command", kStartLimit));
    }
    for (const Run& run : runs)
        EXPECT_EQ(run.process->WaitForExit(kExitLimit), std::optional<int>(0)) << errors(run);
}

} // namespace
