// The GTK user interface on a display: the settings dialog shows the stored
// settings and its controls act through the real widgets; the tray's popup
// menu carries the check marks and its commands reach the manager window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../TrayTestSupport.h"
#include "FakeTrayHosts.h"
#include "ForeignClient.h"
#include "platform/win/KeyFileStore.h"
#include "platform/win/Message.h"
#include "player/TrayMenu.h"
#include "player/ui/GtkDesktopUi.h"

namespace {

using namespace player;
namespace id = dialog_id;

bool RunUntil(win::MainLoop& loop, const std::function<bool()>& done)
{
    return wintest::RunUntil(loop, done, std::chrono::seconds(5));
}

// Runs the loop for `span`, as the player runs before something else starts.
void RunFor(win::MainLoop& loop, std::chrono::milliseconds span)
{
    wintest::RunUntil(loop, [] { return false; }, span);
}

// Runs what the toolkit has queued (a close request is delivered from the loop).
// Bounded, so that work that never ends shows in the assertions after it.
void RunPending(win::MainLoop& loop)
{
    constexpr int kMaxIterations = 1000;
    int idleRounds = 0;
    for (int iteration = 0; iteration < kMaxIterations && idleRounds < 3; ++iteration)
        idleRounds = loop.Iterate(false) ? 0 : idleRounds + 1;
}

// The warnings and criticals that GLib, GDK and GTK log while a LogWatch
// lives; everything still goes to the default writer as well. GLib calls the
// writer on whichever thread logs (GDBus's worker among them), so the watch
// that is active and what it collected are read and written under one lock.
class LogWatch {
public:
    LogWatch()
    {
        static std::once_flag installed;
        std::call_once(installed, [] { g_log_set_writer_func(Write, nullptr, nullptr); });
        std::lock_guard lock(Mutex());
        Active() = this;
    }
    ~LogWatch()
    {
        std::lock_guard lock(Mutex());
        Active() = nullptr;
    }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    std::vector<std::string> Messages() const
    {
        std::lock_guard lock(Mutex());
        return messages_;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static LogWatch*& Active()
    {
        static LogWatch* active = nullptr;
        return active;
    }
    static GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
    {
        constexpr int kWatched = G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING;
        if (level & kWatched) {
            gchar* text = g_log_writer_format_fields(level, fields, count, FALSE);
            {
                std::lock_guard lock(Mutex());
                if (Active())
                    Active()->messages_.emplace_back(text);
            }
            g_free(text);
        }
        return g_log_writer_default(level, fields, count, nullptr);
    }

    std::vector<std::string> messages_;
};

struct GtkUiFixture : ::testing::Test {
    keyfiletest::TempDir configDir;
    std::optional<win::KeyFileStore> store;
    std::optional<traytest::UiServices> services;

    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", configDir.Path().c_str(), 1);
        store.emplace(win::KeyFileStore::DefaultFile());
        ASSERT_EQ(store->File().parent_path().parent_path(), configDir.Path());
    }
    void Store(std::string_view name, std::uint32_t value)
    {
        ASSERT_TRUE(store->SetDword(kSettingsKeyPath, name, value));
    }
    // What the file holds now, read by a store of its own.
    std::optional<std::uint32_t> OnDisk(std::string_view name)
    {
        win::KeyFileStore fresh(store->File());
        return fresh.QueryDword(kSettingsKeyPath, name);
    }
    traytest::UiServices& Services()
    {
        if (!services)
            services.emplace(*store);
        return *services;
    }
    win::MainLoop& Loop() { return Services().shellModel.loop; }
};

// First in the file: GTK is not yet connected to the display.
TEST_F(GtkUiFixture, WithoutADisplayTheInterfaceHasNoWindows)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr) << "runs under xvfb-run";
    const std::string kept = display;
    unsetenv("DISPLAY");
    std::unique_ptr<DesktopUi> ui = MakeDesktopUi(Services().Services());
    testing::internal::CaptureStderr();
    ShowStartupError("Cannot open file: Wrong file format.", "Orvanta");
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("DISPLAY", kept.c_str(), 1);

    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(dynamic_cast<GtkDesktopUi*>(ui.get()), nullptr);
    EXPECT_TRUE(ui->CreateSettingsDialog(true));
    EXPECT_TRUE(ui->AddTrayIcon());
    ui->OnTrayCommand(tray_command::kStretch);
    EXPECT_EQ(OnDisk(kPicPosValue), 0u);
    EXPECT_EQ(Services().player.PicturePosition(), kPicPosStretch);
    EXPECT_NE(said.find("Orvanta: Cannot open file: Wrong file format."), std::string::npos) << said;
}

TEST_F(GtkUiFixture, DialogShowsStoredSettingsAndActs)
{
    Store(kShowDialogValue, 0);
    Store(kSleepTimeValue, 2);
    Store(kPicPosValue, 0);
    Store(kSoundVolumeValue, 35);
    Store(kMuteValue, 0);

    std::unique_ptr<DesktopUi> made = MakeDesktopUi(Services().Services());
    ASSERT_NE(dynamic_cast<GtkDesktopUi*>(made.get()), nullptr) << "a display is there, so the interface is GTK's";
    made.reset();
    // The same interface, with a short wait for a tray.
    constexpr std::chrono::milliseconds kShortGrace{100};
    auto ui = std::make_unique<GtkDesktopUi>(Services().Services(), std::nullopt, TrayHostGrace{kShortGrace, {}});
    // Xvfb has neither a StatusNotifier host nor an X tray.
    ASSERT_EQ(ui->View().Host(), TrayHostKind::None);

    // "Show dialog" is 0, yet with no tray the dialog is the only way in:
    // shown once no tray has come in the wait.
    ASSERT_TRUE(ui->CreateSettingsDialog(false));
    EXPECT_TRUE(ui->AddTrayIcon());
    EXPECT_FALSE(ui->View().HasTrayIcon());
    GtkSettingsDialog* dialog = ui->View().Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_TRUE(RunUntil(Loop(), [&] { return dialog->IsVisible(); }));
    EXPECT_EQ(dialog->Title(), "Settings");
    EXPECT_EQ(dialog->Text(id::kHide), "Hide this window");
    EXPECT_EQ(dialog->Text(id::kPicturePositionLabel), "Picture position:");
    EXPECT_TRUE(dialog->IsChecked(id::kDontShowAtStartup));
    EXPECT_FALSE(dialog->IsChecked(id::kMuteSound));
    EXPECT_FALSE(dialog->IsChecked(id::kAutorun));
    EXPECT_EQ(dialog->Selection(id::kPriority), 2);
    EXPECT_EQ(dialog->Text(id::kPriority), "Low");
    EXPECT_EQ(dialog->Selection(id::kPicturePosition), 0);
    EXPECT_EQ(dialog->Text(id::kPicturePosition), "Stretch");
    EXPECT_EQ(dialog->SliderPosition(), 35);

    dialog->ChooseItem(id::kPicturePosition, 1);
    EXPECT_EQ(OnDisk(kPicPosValue), 1u);
    EXPECT_EQ(Services().player.PicturePosition(), kPicPosFit);

    dialog->Click(id::kMuteSound);
    EXPECT_TRUE(dialog->IsChecked(id::kMuteSound));
    EXPECT_EQ(OnDisk(kMuteValue), 1u);
    EXPECT_TRUE(Services().player.Mute());

    dialog->MoveSlider(80);
    EXPECT_EQ(OnDisk(kSoundVolumeValue), 80u);
    EXPECT_EQ(Services().player.Volume(), 80);

    dialog->Click(id::kMoreWallpapers);
    EXPECT_EQ(Services().launcher.uris, (std::vector<std::string>{traytest::kWallpapersAddress}));
    dialog->Click(id::kOpenFaq); // no FAQ address: nothing starts
    EXPECT_EQ(Services().launcher.uris.size(), 1u);

    // The tray's command reaches the open dialog's list.
    ui->OnTrayCommand(tray_command::kFill);
    EXPECT_EQ(dialog->Selection(id::kPicturePosition), 2);
    EXPECT_EQ(OnDisk(kPicPosValue), 2u);

    // Closing iconifies (no tray to bring a hidden dialog back): it stays shown.
    dialog->RequestClose();
    RunPending(Loop());
    EXPECT_TRUE(dialog->IsVisible());
    ui->RemoveTrayIcon();
}

TEST_F(GtkUiFixture, HideButtonHidesWhereATrayExists)
{
    Services();
    GtkDesktopUi ui(Services().Services(), TrayHostKind::XSystemTray);
    ASSERT_TRUE(ui.CreateSettingsDialog(true));
    GtkSettingsDialog* dialog = ui.View().Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    dialog->Click(id::kHide);
    EXPECT_FALSE(dialog->IsVisible());
    ui.OnTrayCommand(tray_command::kSettings);
    EXPECT_TRUE(dialog->IsVisible());
    // The close box does what the Hide button does.
    RunPending(Loop());
    dialog->RequestClose();
    RunPending(Loop());
    EXPECT_FALSE(dialog->IsVisible());
}

// Another client destroys the dialog's window (xdotool windowclose, a
// session manager): the toolkit destroys the widgets, and nothing touches
// them again. Asked for again, the dialog comes anew and acts as before.
TEST_F(GtkUiFixture, DialogDestroyedByAnotherClientComesAnew)
{
    Store(kPicPosValue, 2);
    GtkDesktopUi ui(Services().Services(), TrayHostKind::XSystemTray);
    LogWatch log;
    ASSERT_TRUE(ui.CreateSettingsDialog(true));
    GtkSettingsDialog* gone = ui.View().Dialog();
    ASSERT_NE(gone, nullptr);
    RunPending(Loop());
    ASSERT_TRUE(traytest::DestroyTopLevelWindow("Settings")) << "the dialog's window is not on the display";
    ASSERT_TRUE(RunUntil(Loop(), [&] { return !gone->HasWindow(); }));
    EXPECT_FALSE(ui.View().HasDialog());

    // What still reaches the dialog with no widgets does nothing, and says so.
    ui.OnTrayCommand(tray_command::kFit);
    ui.OnTrayCommand(tray_command::kShowIcons);
    gone->ChooseItem(id::kPicturePosition, 0);
    gone->Click(id::kMuteSound);
    gone->MoveSlider(10);
    gone->RequestClose();
    gone->Hide();
    gone->Iconify();
    EXPECT_FALSE(gone->IsVisible());
    EXPECT_EQ(gone->Title(), "");
    EXPECT_EQ(gone->Text(id::kHide), "");
    EXPECT_EQ(gone->Selection(id::kPicturePosition), -1);
    EXPECT_EQ(OnDisk(kPicPosValue), 1u);
    EXPECT_EQ(OnDisk(kMuteValue), std::nullopt);

    ui.OnTrayCommand(tray_command::kSettings);
    GtkSettingsDialog* dialog = ui.View().Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->HasWindow());
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->Selection(id::kPicturePosition), 1);
    dialog->ChooseItem(id::kPicturePosition, 0);
    EXPECT_EQ(OnDisk(kPicPosValue), 0u);
    EXPECT_EQ(Services().player.PicturePosition(), kPicPosStretch);
    RunPending(Loop());
    dialog->RequestClose();
    RunPending(Loop());
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_TRUE(ui.View().HasDialog());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{});
}

TEST_F(GtkUiFixture, PopupMenuCarriesCheckMarksAndSendsItsCommand)
{
    Store(kPicPosValue, 2);
    Store(kIconSmoothingValue, 1);
    GtkDesktopUi ui(Services().Services(), TrayHostKind::XSystemTray);
    // The host's window procedure: tray callbacks and commands to the interface.
    Services().route = [&ui](UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        if (message == win::WM_KXW_TRAY)
            ui.ShowTrayMenu(lParam);
        if (message == win::WM_COMMAND)
            ui.OnTrayCommand(wParam);
    };
    ASSERT_TRUE(ui.AddTrayIcon());
    EXPECT_TRUE(ui.View().HasTrayIcon());

    ui.ShowTrayMenu(WM_LBUTTONDOWN);
    EXPECT_EQ(ui.View().Popup(), nullptr);
    Services().windows.SendMessage(Services().managerWindow, win::WM_KXW_TRAY, kTrayIconId, WM_RBUTTONUP);
    GtkTrayMenu* popup = ui.View().Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsChecked(tray_command::kFill));
    EXPECT_FALSE(popup->IsChecked(tray_command::kFit));
    EXPECT_TRUE(popup->IsChecked(tray_command::kIconSmoothing));
    EXPECT_TRUE(popup->IsChecked(tray_command::kShowIcons)); // the model shell's icons are visible

    popup->Activate(tray_command::kFit);
    // The command is posted, as the system's menu posts it.
    EXPECT_TRUE(Services().MessagesOf(win::WM_COMMAND).empty());
    EXPECT_TRUE(RunUntil(Loop(), [&] { return !Services().MessagesOf(win::WM_COMMAND).empty(); }));
    EXPECT_EQ(Services().MessagesOf(win::WM_COMMAND).front().wParam, tray_command::kFit);
    EXPECT_EQ(OnDisk(kPicPosValue), 1u);
    EXPECT_EQ(Services().player.PicturePosition(), kPicPosFit);
    // The closed menu is released.
    EXPECT_TRUE(RunUntil(Loop(), [&] { return ui.View().Popup() == nullptr; }));
    ui.RemoveTrayIcon();
    EXPECT_FALSE(ui.View().HasTrayIcon());
}

TEST_F(GtkUiFixture, IndicatorKeepsItsMenuInStep)
{
    GtkDesktopUi ui(Services().Services(), TrayHostKind::StatusNotifier);
    Services().route = [&ui](UINT message, win::WPARAM wParam, win::LPARAM) {
        if (message == win::WM_COMMAND)
            ui.OnTrayCommand(wParam);
    };
    ASSERT_TRUE(ui.AddTrayIcon());
    GtkTrayMenu* menu = ui.View().AttachedMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsChecked(tray_command::kFill));
    EXPECT_FALSE(menu->IsChecked(tray_command::kIconSmoothing));

    // The desktop opens the attached menu and the user chooses an item.
    menu->Activate(tray_command::kIconSmoothing);
    ASSERT_TRUE(RunUntil(Loop(), [&] { return OnDisk(kIconSmoothingValue) == 1u; }));
    ui.OnTrayCommand(tray_command::kStretch);
    EXPECT_TRUE(menu->IsChecked(tray_command::kIconSmoothing));
    EXPECT_TRUE(menu->IsChecked(tray_command::kStretch));
    EXPECT_FALSE(menu->IsChecked(tray_command::kFill));
    // Setting the check marks is taken for no choice: one command per click.
    RunPending(Loop());
    EXPECT_EQ(Services().MessagesOf(win::WM_COMMAND).size(), 1u);
    EXPECT_EQ(OnDisk(kIconSmoothingValue), 1u);

    ui.RemoveTrayIcon();
    EXPECT_FALSE(ui.View().HasTrayIcon());
}

// A panel started with the player at login comes up after it: its tray
// gets the icon when it comes, "Show dialog" 0 keeps the dialog away, and a
// panel that restarts gets the icon again. The player runs a moment before
// each host comes, as it does at login.
TEST_F(GtkUiFixture, XSystemTrayThatComesLateOrRestartsGetsTheIcon)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "runs under xvfb-run";
    traytest::FakeXSystemTray tray;
    ASSERT_TRUE(tray.Connected());
    Store(kShowDialogValue, 0);
    GtkDesktopUi ui(Services().Services());
    ASSERT_TRUE(ui.CreateSettingsDialog(false));
    ASSERT_TRUE(ui.AddTrayIcon());
    RunFor(Loop(), std::chrono::milliseconds(300));
    EXPECT_FALSE(ui.View().HasTrayIcon());

    tray.Start();
    EXPECT_TRUE(RunUntil(Loop(), [&] { return tray.DockRequests() > 0; })) << "the icon never asked to dock";
    EXPECT_EQ(ui.View().Host(), TrayHostKind::XSystemTray);

    tray.Stop();
    EXPECT_TRUE(RunUntil(Loop(), [&] { return ui.View().Host() == TrayHostKind::None; }));
    const int docksBefore = tray.DockRequests();
    tray.Start();
    EXPECT_TRUE(RunUntil(Loop(), [&] { return tray.DockRequests() > docksBefore; }))
        << "the restarted tray never got the icon";

    ASSERT_NE(ui.View().Dialog(), nullptr);
    EXPECT_FALSE(ui.View().Dialog()->IsVisible());
    ui.RemoveTrayIcon();
}

// The same for a StatusNotifier host: the watcher comes first, its host
// registers a moment later, and the watcher is later replaced by a new one.
TEST_F(GtkUiFixture, StatusNotifierHostThatComesLateOrRestartsGetsTheIcon)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "runs under xvfb-run";
    traytest::FakeStatusNotifierWatcher watcher;
    if (!watcher.Connected())
        GTEST_SKIP() << "needs a session bus (dbus-run-session)";
    Store(kShowDialogValue, 0);
    GtkDesktopUi ui(Services().Services());
    ASSERT_TRUE(ui.CreateSettingsDialog(false));
    ASSERT_TRUE(ui.AddTrayIcon());
    RunFor(Loop(), std::chrono::milliseconds(300));

    watcher.Start(false);
    ASSERT_TRUE(RunUntil(Loop(), [&] { return watcher.Owned(); }));
    RunFor(Loop(), std::chrono::milliseconds(200));
    EXPECT_EQ(ui.View().Host(), TrayHostKind::None) << "a watcher without a host shows no icon";
    watcher.RegisterHost();
    EXPECT_TRUE(RunUntil(Loop(), [&] { return watcher.ItemsRegistered() > 0; })) << "the icon never registered";
    EXPECT_EQ(ui.View().Host(), TrayHostKind::StatusNotifier);

    watcher.Stop();
    EXPECT_TRUE(RunUntil(Loop(), [&] { return ui.View().Host() == TrayHostKind::None; }));
    const int itemsBefore = watcher.ItemsRegistered();
    watcher.Start(true);
    EXPECT_TRUE(RunUntil(Loop(), [&] { return watcher.ItemsRegistered() > itemsBefore; }))
        << "the restarted watcher never got the icon";
    EXPECT_EQ(ui.View().Host(), TrayHostKind::StatusNotifier);

    ASSERT_NE(ui.View().Dialog(), nullptr);
    EXPECT_FALSE(ui.View().Dialog()->IsVisible());
    ui.RemoveTrayIcon();
}

} // namespace
