#include "player/DesktopHostApp.h"

#include <exception>
#include <iostream>
#include <utility>

#include "objectmodel/DocumentError.h"
#include "objectmodel/SceneDocument.h"
#include "platform/audio/FilterGraph.h"
#include "player/AudioPlaylist.h"
#include "player/SoundDevice.h"

namespace player {

namespace {

// The system versions whose behaviour differs.
constexpr DWORD kVista = 0;

DocumentSource EmbeddedScene()
{
    return [] { return OpenDocumentResource(kSceneResourceId); };
}

} // namespace

DesktopHostApp::DesktopHostApp(DesktopHostEnvironment environment)
    : env_(std::move(environment)),
      settings_(env_.settingsStore),
      autorun_(Autorun::ForCurrentUser()),
      device_(player_)
{
    if (!env_.scene)
        env_.scene = EmbeddedScene();
    // A hide, a display change or an exit is read between frames: no frame
    // step waits for the first slide's pictures to be decoded.
    player_.StartScenesOnceFirstSlideIsLoaded();
    if (!env_.ui.showError)
        env_.ui.showError = [](std::string_view text, std::string_view title) {
            std::cerr << title << ": " << text << '\n';
        };
}

DesktopHostApp::~DesktopHostApp()
{
    // The window procedure refers to this object: a window that still
    // exists is destroyed now (which stops the player as closing does), and
    // the class goes with it.
    if (managerWindow_ && env_.windows.IsWindow(managerWindow_))
        env_.windows.DestroyWindow(managerWindow_);
    if (classRegistered_)
        env_.windows.UnregisterClass(kManagerWindowClass);
    // The scene holds device resources: it goes first, then the device.
    ui_.reset();
    player_.StopScene();
    device_.Release();
    ReleaseAudioGraph();
    if (g_RenderContextTls == &mainRenderContext_)
        g_RenderContextTls = nullptr;
}

bool DesktopHostApp::Fail(std::string message)
{
    lastError_ = std::move(message);
    return false;
}

bool DesktopHostApp::RegisterManagerWindowClass()
{
    win::WindowClass windowClass;
    windowClass.name = std::string(kManagerWindowClass);
    windowClass.proc = [this](win::HWND window, UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        return ManagerWindowProc(window, message, wParam, lParam);
    };
    windowClass.style = win::CS_HREDRAW | win::CS_VREDRAW;
    windowClass.surface = win::WindowSurface::Desktop;
    classRegistered_ = env_.windows.RegisterClass(std::move(windowClass)) != 0;
    return classRegistered_;
}

bool DesktopHostApp::CreateManagerWindow()
{
    if (!RegisterManagerWindowClass())
        return Fail("the manager window's class cannot be registered: " + env_.windows.LastError());
    const win::HWND host = env_.shell.FindDesktopHostWindow();
    if (!host)
        return Fail("no desktop window to place the wallpaper in");
    win::RECT hostRect;
    env_.windows.GetWindowRect(host, &hostRect);
    const DWORD style = env_.shell.IsVersionAtLeast(kVista)
                                 ? win::WS_CHILD
                                 : win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    const win::HWND window = env_.windows.CreateWindow(kManagerWindowClass, kManagerWindowClass, style, 0, 0,
                                                       hostRect.Width(), hostRect.Height(), host);
    if (!window)
        return Fail("the manager window cannot be made: " + env_.windows.LastError());
    // The window keeps its origin at the host's and spans every monitor.
    const win::RECT all = win::GetMonitorsUnionRect(env_.monitors(), WallpaperPlayer::kAllMonitors);
    env_.windows.SetWindowPos(window, win::HWND_TOP, 0, 0, all.Width(), all.Height(), win::SWP_NOMOVE);
    return StartDesktopHost(window);
}

bool DesktopHostApp::StartDesktopHost(win::HWND window)
{
    managerWindow_ = window;
    try {
        if (!ReadShowDialogSetting() || !StartPlayer())
            return false;
        if (env_.ui.makeUi)
            ui_ = env_.ui.makeUi(DesktopUiServices{env_.windows, managerWindow_, settings_, autorun_, desktop_, strings_,
                                            launcher_, player_});
        if (!ui_ || !ui_->CreateSettingsDialog(false) || !ui_->AddTrayIcon())
            return Fail("the user interface cannot be made");
        ArmFrameTimer(window);
        return true;
    } catch (const DS_Error& failure) {
        return RefusedScene(failure.what());
    } catch (const DocumentOpenFailure&) {
        return RefusedScene("the embedded scene cannot be opened");
    } catch (const std::exception& failure) {
        return RefusedScene(failure.what());
    }
}

// Whatever escaped start-up (chiefly a refused or missing scene) is shown
// to the user with the one message the program has for it.
bool DesktopHostApp::RefusedScene(std::string why)
{
    env_.ui.showError(kWrongFormatMessage, kProgramTitle);
    return Fail(std::move(why));
}

// The value is kept in the settings' cache, where the dialog reads it.
bool DesktopHostApp::ReadShowDialogSetting()
{
    settings_.GetShowDialogSetting();
    strings_.SetLanguage(LanguageToLangId(0));
    return true;
}

bool DesktopHostApp::StartPlayer()
{
    MakeRenderContextCurrent(&mainRenderContext_);
    InitDirectSound(managerWindow_);
    if (!device_.InitDevice(env_.windows, managerWindow_, managerWindow_, env_.monitors()))
        return Fail(device_.LastError());
    // Graph events come back as the window's graph-event message.
    InitAudioGraph([windows = &env_.windows, window = managerWindow_] {
        windows->PostMessage(window, win::WM_KXW_GRAPH_EVENT, 0, 0);
    });
    LoadScene();
    env_.windows.ShowWindow(managerWindow_, win::SW_SHOW);
    return MakeIconListViewRegional(true);
}

void DesktopHostApp::LoadScene()
{
    player_.LoadScene(env_.scene);
    player_.SetPicturePosition(settings_.GetPicturePositionSetting());
    player_.SetVolume(settings_.GetSoundVolumeSetting(), settings_.GetMuteSetting() != 0);
}

bool DesktopHostApp::MakeIconListViewRegional(bool regional)
{
    if (env_.shell.IsVersionAtLeast(kVista))
        return true;
    const win::HWND listView =
        env_.windows.FindWindowEx(env_.windows.GetParent(managerWindow_), nullptr, win::kListViewClass);
    if (!listView)
        return false;
    env_.windows.SendMessage(listView, win::LVM_SETEXTENDEDLISTVIEWSTYLE, win::WPARAM(win::LVS_EX_REGIONAL),
                             regional ? win::LVS_EX_REGIONAL : 0);
    if (regional)
        env_.windows.SetWindowPos(managerWindow_, win::HWND_BOTTOM, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    return true;
}

bool DesktopHostApp::StopPlayer()
{
    player_.StopScene();
    return MakeIconListViewRegional(false);
}

void DesktopHostApp::ArmFrameTimer(win::HWND window)
{
    timerPeriodMs_ = FramePeriodMs(settings_.GetSleepTimeSetting());
    env_.windows.SetTimer(window, kFrameTimerId, timerPeriodMs_);
}

void DesktopHostApp::RenderTick()
{
    PollAudioEvents();
    device_.RenderFrameStep();
}

void DesktopHostApp::HideWallpaper()
{
    StopPlayer();
    // Nothing is drawn while the wallpaper is hidden: the storage the
    // scene's render targets gave back goes back to the system.
    if (gfx::Device* device = device_.Host().GetDevice())
        device->TrimRenderTargetPool(0);
    device_.Pause(true, true);
    if (ui_)
        ui_->RemoveTrayIcon();
    env_.windows.ShowWindow(managerWindow_, win::SW_HIDE);
}

void DesktopHostApp::ShowWallpaper()
{
    // Hiding deleted the scene: it is read again and plays from its first
    // slide, as at start-up. The document read then, so a failure here is
    // only told; the wallpaper stays black.
    if (!player_.Scene()) {
        try {
            LoadScene();
        } catch (const std::exception& failure) {
            std::cerr << "orvanta: the scene cannot be shown again: " << failure.what() << '\n';
        } catch (const DocumentOpenFailure&) {
            std::cerr << "orvanta: the scene cannot be opened again\n";
        }
    }
    device_.Pause(false, false);
    MakeIconListViewRegional(true);
    if (ui_)
        ui_->AddTrayIcon();
    env_.windows.ShowWindow(managerWindow_, win::SW_SHOW);
}

void DesktopHostApp::FollowDisplayChange()
{
    std::vector<win::MonitorEntry> monitors;
    win::EnumerateMonitors(env_.monitors(), monitors, WallpaperPlayer::kAllMonitors);
    if (monitors.empty()) {
        std::cerr << "orvanta: the display reports no monitors; the wallpaper stays as it is until one returns\n";
        return;
    }
    if (monitors == player_.Monitors())
        return;
    // The manager window keeps its origin at its host's, which moves to
    // the union's origin.
    const win::RECT all = win::GetMonitorsUnionRect(monitors, WallpaperPlayer::kAllMonitors);
    if (const win::HWND host = env_.windows.GetParent(managerWindow_))
        env_.windows.SetWindowPos(host, nullptr, all.left, all.top, all.Width(), all.Height(), win::SWP_NOZORDER);
    device_.ChangeMonitors(std::move(monitors));
    env_.windows.InvalidateRect(managerWindow_);
}

void DesktopHostApp::OnDestroy()
{
    StopPrimarySoundBuffer();
    StopPlayer();
    if (ui_)
        ui_->RemoveTrayIcon();
    env_.windows.PostQuitMessage(0);
}

// The next track follows when one has played to its end, and also when one
// broke off because it could not be decoded further: a damaged track is
// skipped rather than ending the playlist.
void DesktopHostApp::OnGraphEvent()
{
    const long event = GetAudioGraphEvent();
    if (event == audio::kEventComplete || event == audio::kEventErrorAbort)
        player_.PlayNextTrack();
}

win::LRESULT DesktopHostApp::ManagerWindowProc(win::HWND window, UINT message, win::WPARAM wParam,
                                               win::LPARAM lParam)
{
    switch (message) {
    case win::WM_DESTROY:
        OnDestroy();
        return 0;
    case win::WM_PAINT:
        device_.RenderFrameStep();
        return 1;
    case win::WM_COMMAND:
        if (ui_)
            ui_->OnTrayCommand(wParam);
        return 0;
    case win::WM_TIMER:
        if (wParam == kDisplayChangeTimerId) {
            env_.windows.KillTimer(window, kDisplayChangeTimerId);
            FollowDisplayChange();
            return 0;
        }
        ArmFrameTimer(window);
        RenderTick();
        return 0;
    case win::WM_DISPLAYCHANGE:
        // Each notification of a burst puts the change off again.
        env_.windows.SetTimer(window, kDisplayChangeTimerId, kDisplayChangeSettleMs);
        return 0;
    case win::WM_KXW_TRAY:
        if (ui_)
            ui_->ShowTrayMenu(lParam);
        return 0;
    case win::WM_KXW_HIDE:
        HideWallpaper();
        return 0;
    case win::WM_KXW_SHOW:
        ShowWallpaper();
        return 0;
    case win::WM_KXW_GRAPH_EVENT:
        OnGraphEvent();
        return env_.windows.DefWindowProc(window, message, wParam, lParam);
    default:
        return env_.windows.DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace player
