#pragma once
// What the tray logic (TrayUi.h) asks of a toolkit: the tray icon with its
// balloon and menu, and the settings dialog's window. The toolkit reports
// back through the manager window, as the system's tray does: mouse
// messages on the icon as WM_KXW_TRAY, a chosen menu item as WM_COMMAND.
// The dialog's controls report to the SettingsDialogController they show.

#include <functional>

#include "player/SettingsDialogController.h"
#include "player/TrayIcon.h"
#include "player/TrayMenu.h"

namespace player {

class TrayUiView {
public:
    virtual ~TrayUiView() = default;

    // Whether the desktop shows tray icons now. Without, the settings
    // dialog is the only way to the settings. A tray may come later (a
    // panel that starts after the program) and go and come back (a panel
    // that restarts).
    virtual bool HasTrayHost() = 0;
    // `changed` is called whenever the tray host came, went or was
    // replaced by another, from the main loop; an icon added before is
    // then gone or in the old host, and is added anew.
    virtual void WatchTrayHost(std::function<void()> changed) = 0;
    // Adds the icon; `menu` is the menu as it would open now, for a tray
    // that keeps its menu attached to the icon. False when it failed.
    virtual bool AddTrayIcon(const TrayIconData& icon, const TrayMenu& menu) = 0;
    // Harmless when there is no icon.
    virtual void RemoveTrayIcon() = 0;
    // Keeps an attached menu's check marks in step.
    virtual void UpdateTrayMenu(const TrayMenu& menu) = 0;
    // The balloon of the icon record; false when nobody could show it.
    virtual bool ShowBalloon(const TrayIconData& icon) = 0;
    // Opens `menu` at the pointer; the chosen item's command goes to the
    // manager window as WM_COMMAND.
    virtual void PopupTrayMenu(const TrayMenu& menu) = 0;

    // Makes the dialog's window for `controller`, whose state is set up;
    // hidden until ShowDialog. False when it cannot be made. The controller
    // belongs to the TrayUi: the window must be gone before it.
    virtual bool CreateDialog(SettingsDialogController& controller) = 0;
    // Whether the dialog's window exists: one destroyed from outside (by
    // another client of the display) counts as none and is made anew when
    // the dialog is next asked for.
    virtual bool HasDialog() const = 0;
    // Shows the control's current state (the controller's observer).
    virtual void RefreshDialogControl(int id) = 0;
    // Shows the dialog, also when it was iconified, and raises it.
    virtual void ShowDialog() = 0;
    virtual void HideDialog() = 0;
    virtual void IconifyDialog() = 0;
};

} // namespace player
