#include "player/DesktopProgram.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/win/DesktopHost.h"
#include "platform/win/Instance.h"
#include "platform/win/InstanceClaim.h"
#include "platform/win/InstanceServer.h"
#include "platform/win/InstanceStartupWatch.h"
#include "platform/win/KeyFileStore.h"
#include "platform/win/MainLoop.h"
#include "platform/win/Monitor.h"
#include "platform/win/ShellWindows.h"
#include "platform/win/Window.h"
#include "platform/win/WindowNative.h"
#include "player/DesktopHostApp.h"
#include "player/ResourceAdapters.h"
#include "player/SlideShow.h"

namespace player {

namespace {

int StartupFailed(const std::string& what)
{
    std::cerr << "orvanta: " << what << '\n';
    return 1;
}

// Told to close (by a later instance, as a rule) while still starting: the
// main thread may be deep in loading the scene, and nothing of start-up is
// on screen or on disk that the system does not take away with the process,
// so the process ends here and now, from the start-up watch's thread.
[[noreturn]] void EndDuringStartup()
{
    constexpr std::string_view kNote = "orvanta: told to close during start-up\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kNote.data(), kNote.size());
    _exit(0);
}

// Claims the instance socket, closing a running instance, so that this one
// takes its place. Without a safe place for the socket the program still
// runs, alone in its session as far as it can tell.
std::optional<win::InstanceSocket> ClaimSingleInstance()
{
    std::string error;
    const auto path = win::InstanceSocketPath(&error);
    if (!path) {
        std::cerr << "orvanta: other instances cannot be reached: " << error << '\n';
        return std::nullopt;
    }
    auto socket = win::ClaimInstanceSocket(*path, &error);
    if (!socket)
        std::cerr << "orvanta: later instances cannot reach this one: " << error << '\n';
    return socket;
}

int RunDesktop(const std::vector<win::MonitorEntry>& monitors, std::optional<win::InstanceSocket> socket,
               const DesktopUiToolkit& ui, DocumentSource scene)
{
    // From here on a later instance can close this one: during start-up
    // through the watch, afterwards through the main loop.
    std::optional<win::InstanceStartupWatch> watch;
    if (socket)
        watch.emplace(socket->Listener(), EndDuringStartup);

    win::MainLoop loop;
    win::WindowSystem windows(loop);
    // Our desktop: the host window the wallpaper window goes into.
    win::DesktopHost desktop(windows, win::GetMonitorsUnionRect(monitors, WallpaperPlayer::kAllMonitors));
    win::ShellWindows shell(windows, win::kDesktopHostVersion);
    win::KeyFileStore settingsStore(win::KeyFileStore::DefaultFile());
    // The monitors are read again whenever the display changes.
    DesktopHostEnvironment environment{windows, shell, settingsStore, win::QueryDisplayMonitors, std::move(scene), ui};
    DesktopHostApp app(std::move(environment));
    if (!app.CreateManagerWindow())
        return StartupFailed(app.LastError());

    std::unique_ptr<win::InstanceServer> server;
    if (socket) {
        win::InstanceHandover handover = watch->Finish();
        server = win::InstanceServer::Serve(loop, std::move(*socket),
                                            win::PostInstanceCommandsTo(windows, app.ManagerWindow()),
                                            std::move(handover));
    }
    // The loop ends with the window: WM_DESTROY posts the quit. The normal
    // desktop background shows again by itself once our window is gone.
    return loop.Run();
}

} // namespace

bool IsDelayedStart(int argc, const char* const* argv)
{
    return argc == 2 && argv[1] && std::strcmp(argv[1], "-d") == 0;
}

int RunDesktopProgram(int argc, const char* const* argv, const DesktopUiToolkit& ui, DocumentSource scene)
{
    try {
        if (IsDelayedStart(argc, argv))
            std::this_thread::sleep_for(std::chrono::milliseconds(kStartDelayMs));
        InstallPlayerDocumentClasses();
        InstallResourceFinders();
        std::string error;
        if (!win::SdlVideo::Start(&error))
            return StartupFailed("no display to show the wallpaper on: " + error);
        const std::vector<win::MonitorEntry> monitors = win::QueryDisplayMonitors();
        if (monitors.empty())
            return StartupFailed("the display reports no monitors");
        return RunDesktop(monitors, ClaimSingleInstance(), ui, std::move(scene));
    } catch (const std::exception& failure) {
        return StartupFailed(failure.what());
    } catch (...) {
        return StartupFailed("an unexpected error ended the program");
    }
}

} // namespace player
