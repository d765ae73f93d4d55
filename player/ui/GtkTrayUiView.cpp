/*
 * Shows the tray logic through GTK: a tray icon on whichever host is present, its menu, a balloon
 * and the settings dialog. Menu choices are posted to the manager window as WM_COMMAND, and mouse
 * events on an X system tray icon are sent to it as tray messages. Unless the host is fixed, two
 * watchers report host changes, which are gathered into one deferred call of hostChanged_. A
 * closed popup menu is released from an idle callback, which is cancelled when a new menu opens or
 * the view goes.
 */
#include "player/ui/GtkTrayUiView.h"

#include <glib.h>

#include <chrono>

#include "platform/crt/WideString.h"
#include "platform/win/Message.h"

namespace player {

GtkTrayUiView::GtkTrayUiView(win::WindowSystem& windows, win::HWND managerWindow, std::optional<TrayHostKind> host)
    : windows_(windows), managerWindow_(managerWindow), fixedHost_(host)
{
    // With a fixed host no watcher is made; Host returns before it would touch them.
    if (fixedHost_)
        return;
    statusNotifier_ = std::make_unique<StatusNotifierWatch>([this] { HostChanged(); });
    xSystemTray_ = std::make_unique<XSystemTrayWatch>([this] { HostChanged(); });
}

// A pending idle release would otherwise run on a destroyed view.
GtkTrayUiView::~GtkTrayUiView() { CancelPendingRelease(); }

TrayHostKind GtkTrayUiView::Host() const
{
    if (fixedHost_)
        return *fixedHost_;
    // A StatusNotifier host wins over an X system tray when both are present.
    return statusNotifier_->HostRegistered() ? TrayHostKind::StatusNotifier
           : xSystemTray_->HasTray()         ? TrayHostKind::XSystemTray
                                             : TrayHostKind::None;
}

// Heard inside GDK's event filters and D-Bus callbacks: the icon is made
// anew from the loop, once for changes that come together.
void GtkTrayUiView::HostChanged()
{
    // pendingHostChange_ stays set until the timeout runs, so changes heard before then add no
    // second call.
    if (pendingHostChange_)
        return;
    pendingHostChange_ =
        windows_.Loop().AddTimeout(std::chrono::milliseconds(0), win::MainLoop::kPriorityMessages, [this] {
            // Cleared before the callback, so a change heard inside it schedules a new call.
            pendingHostChange_.Reset();
            if (hostChanged_)
                hostChanged_();
            return false;
        });
}

bool GtkTrayUiView::HasTrayHost() { return Host() != TrayHostKind::None; }

void GtkTrayUiView::PostCommand(win::WPARAM command)
{
    windows_.PostMessage(managerWindow_, win::WM_COMMAND, command, 0);
}

void GtkTrayUiView::SendMouseMessage(win::LPARAM message)
{
    // Sent, not posted: the menu opens while the click is the current event.
    windows_.SendMessage(managerWindow_, win::WM_KXW_TRAY, kTrayIconId, message);
}

bool GtkTrayUiView::AddTrayIcon(const TrayIconData& icon, const TrayMenu& menu)
{
    // An existing icon is kept even if the host has changed since it was made.
    if (icon_)
        return true;
    switch (Host()) {
    case TrayHostKind::StatusNotifier:
        icon_ = MakeIndicatorTrayIcon(icon, menu, [this](win::WPARAM command) { PostCommand(command); });
        break;
    case TrayHostKind::XSystemTray:
        icon_ = MakeStatusTrayIcon(icon, [this](win::LPARAM message) { SendMouseMessage(message); });
        break;
    case TrayHostKind::None: break;
    }
    return icon_ != nullptr;
}

void GtkTrayUiView::RemoveTrayIcon() { icon_.reset(); }

void GtkTrayUiView::UpdateTrayMenu(const TrayMenu& menu)
{
    if (icon_)
        icon_->UpdateMenu(menu);
}

bool GtkTrayUiView::ShowBalloon(const TrayIconData& icon)
{
    return balloon_.Show(crt::ToUtf8(icon.balloonTitle), crt::ToUtf8(icon.balloonText));
}

void GtkTrayUiView::PopupTrayMenu(const TrayMenu& menu)
{
    // Cancelling first keeps the old menu's idle release from dropping the new menu.
    CancelPendingRelease();
    popup_ = std::make_unique<GtkTrayMenu>(menu, [this](win::WPARAM command) { PostCommand(command); });
    popup_->OnClosed([this] { ReleasePopupLater(); });
    popup_->PopupAtPointer();
}

void GtkTrayUiView::ReleasePopupLater()
{
    // The menu closes before its chosen item is activated: release it once
    // the toolkit is done with it.
    if (releaseSource_ != 0)
        return;
    // Only one idle source at a time; it clears its id before resetting popup_.
    releaseSource_ = g_idle_add(
        [](gpointer self) -> gboolean {
            auto* view = static_cast<GtkTrayUiView*>(self);
            view->releaseSource_ = 0;
            view->popup_.reset();
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkTrayUiView::CancelPendingRelease()
{
    if (releaseSource_ != 0)
        g_source_remove(releaseSource_);
    releaseSource_ = 0;
}

bool GtkTrayUiView::CreateDialog(SettingsDialogController& controller)
{
    // Replaces any earlier dialog, such as one whose window was destroyed from outside.
    dialog_ = std::make_unique<GtkSettingsDialog>(controller);
    return true;
}

void GtkTrayUiView::RefreshDialogControl(int id)
{
    if (dialog_)
        dialog_->Refresh(id);
}

void GtkTrayUiView::ShowDialog()
{
    if (dialog_)
        dialog_->Show();
}

void GtkTrayUiView::HideDialog()
{
    if (dialog_)
        dialog_->Hide();
}

void GtkTrayUiView::IconifyDialog()
{
    if (dialog_)
        dialog_->Iconify();
}

} // namespace player
