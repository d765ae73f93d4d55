#pragma once
// The desktop user interface's logic without a toolkit: the tray icon's
// record, when its menu opens and with which check marks, what each menu
// command does, and the settings dialog's life (made once, shown, hidden;
// made anew when its window was destroyed from outside).
// A TrayUiView shows it; without a view (no display) there is no tray and
// no dialog, and the commands still act on the settings and the player.
//
// The dialog is shown at start while the "Show dialog" setting is on.
// Without a tray host it is the only way to the settings: when no host has
// come within a grace period after start it is shown whatever the setting
// says, and closing it iconifies it instead of hiding it while no host is
// there. The icon follows the host: added when one comes, again when it
// is replaced, dropped while there is none.

#include <chrono>
#include <functional>
#include <memory>

#include "platform/win/MainLoop.h"
#include "player/DesktopUi.h"
#include "player/SettingsDialogController.h"
#include "player/TrayIcon.h"
#include "player/TrayMenu.h"
#include "player/TrayUiView.h"

namespace player {

// How long start-up waits for a tray host before the settings dialog is
// shown in its place. A desktop panel and the programs started at login
// come up together, and a panel takes some seconds to offer its tray (one
// came 8 s after the player). The wait covers that with room to spare; on
// a desktop that never has a tray it only delays the dialog, the one way to
// the settings there, by that much after the wallpaper came.
inline constexpr std::chrono::milliseconds kTrayHostGracePeriod{10000};

struct TrayHostGrace {
    std::chrono::milliseconds period = kTrayHostGracePeriod;
    // Calls `elapsed` once, `period` from now. Empty: a timeout of the
    // manager window's main loop, dropped with the interface.
    std::function<void(std::chrono::milliseconds period, std::function<void()> elapsed)> start;
};

class TrayUi final : public DesktopUi, private SettingsDialogHost {
public:
    // `view` may be null: no windows. The view must outlive the interface.
    TrayUi(DesktopUiServices services, TrayUiView* view, TrayHostGrace grace = {});
    ~TrayUi() override;
    TrayUi(const TrayUi&) = delete;
    TrayUi& operator=(const TrayUi&) = delete;

    // Shown at once when "Show dialog" is on or when forced; else shown
    // when no tray host has come within the grace period. Without a view
    // there is nothing to make: true.
    bool CreateSettingsDialog(bool forceShow) override;
    // True also when the desktop has no tray (the icon is added when one
    // comes) and without a view; false when a tray is there and refused
    // the icon.
    bool AddTrayIcon() override;
    void RemoveTrayIcon() override;
    void ShowTrayMenu(win::LPARAM lParam) override;
    void OnTrayCommand(win::WPARAM wParam) override;

    // The menu as it would open now, check marks set.
    TrayMenu CurrentMenu();
    TrayIconData IconData();
    // The dialog's logic; null until the dialog is made.
    SettingsDialogController* Dialog() { return dialog_.get(); }
    bool HasTrayIcon() const { return iconAdded_; }

private:
    // SettingsDialogHost: what the dialog asks of the player.
    void SetPicturePosition(std::int32_t position) override;
    void SetVolume(std::int32_t volume, bool mute) override;
    void HideSettingsDialog() override;

    bool EnsureDialog();
    void AwaitTrayHost();
    void TrayHostAwaited();
    void TrayHostChanged();
    void ShowSettingsDialog();
    void ToggleIcons();
    void ToggleIconSmoothing();
    void ChoosePicturePosition(std::int32_t position);
    void ToggleMute();
    void OpenMoreWallpapers();
    void Exit();
    void UpdateMenu();
    bool HasTrayHost();

    DesktopUiServices s_;
    TrayUiView* view_;
    std::unique_ptr<SettingsDialogController> dialog_;
    TrayHostGrace grace_;
    win::MainLoop::Source graceTimeout_;
    // Start-up waits for a tray host before showing the dialog in its place.
    bool awaitingHost_ = false;
    // Between AddTrayIcon and RemoveTrayIcon: the icon belongs in any host.
    bool iconWanted_ = false;
    bool iconAdded_ = false;
};

// The interface with no windows, for a session without a display.
std::unique_ptr<DesktopUi> MakeWindowlessDesktopUi(DesktopUiServices services);

} // namespace player
