/*
 * Drives the tray logic of TrayUi against a RecordingView that records every icon, balloon, menu
 * and dialog request, with settings held in an in-memory store. TrayUi reads the settings through
 * traytest::UiServices and acts through the player, the desktop, the launcher and the manager
 * window. The tests check both the view's records and the stored values. TrayFixture builds its
 * TrayUi lazily, so a test can write the store first. StartCase replaces the grace wait for a tray
 * with ManualTimers, whose time moves only when the test calls AdvanceTo. A single test instead
 * lets the program's main loop time a short grace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TrayTestSupport.h"
#include "platform/crt/WideString.h"
#include "platform/win/Message.h"
#include "player/TrayIcon.h"
#include "player/TrayMenu.h"
#include "player/TrayUi.h"
#include "player/TrayUiView.h"

namespace {

using namespace player;
namespace cmd = player::tray_command;
using std::chrono::milliseconds;

// A view that records what the logic asks of it.
struct RecordingView : TrayUiView {
    // Answer given by HasTrayHost. SetTrayHost changes it and notifies TrayUi.
    bool trayHost = true;
    // When false, AddTrayIcon records nothing and reports failure, like a tray that refuses the
    // icon.
    bool acceptIcon = true;
    std::vector<TrayIconData> icons;
    std::vector<TrayIconData> balloons;
    std::vector<TrayMenu> popups;
    std::vector<TrayMenu> menuUpdates;
    int removals = 0;
    int dialogsCreated = 0;
    bool dialogVisible = false;
    bool dialogIconified = false;
    std::vector<int> refreshed;
    SettingsDialogController* controller = nullptr;

    // The callback TrayUi hands over through WatchTrayHost. It is empty until then, so SetTrayHost
    // checks it before calling.
    std::function<void()> hostChanged;

    bool HasTrayHost() override { return trayHost; }
    void WatchTrayHost(std::function<void()> changed) override { hostChanged = std::move(changed); }
    // A tray host comes or goes (`present` the same: another replaced it).
    void SetTrayHost(bool present)
    {
        trayHost = present;
        // Fires even when `present` is unchanged. This is how a replaced host is modelled, and how
        // a test makes TrayUi dock again.
        if (hostChanged)
            hostChanged();
    }
    std::vector<TrayMenu> addedMenus;

    // `icons` and `addedMenus` grow together, and only for an accepted icon, so the same index in
    // each belongs to the same add.
    bool AddTrayIcon(const TrayIconData& icon, const TrayMenu& menu) override
    {
        if (acceptIcon) {
            icons.push_back(icon);
            addedMenus.push_back(menu);
        }
        return acceptIcon;
    }
    void RemoveTrayIcon() override { ++removals; }
    void UpdateTrayMenu(const TrayMenu& menu) override { menuUpdates.push_back(menu); }
    bool ShowBalloon(const TrayIconData& icon) override
    {
        balloons.push_back(icon);
        return true;
    }
    void PopupTrayMenu(const TrayMenu& menu) override { popups.push_back(menu); }
    bool CreateDialog(SettingsDialogController& dialog) override
    {
        ++dialogsCreated;
        // Keeps the controller's address so tests can click and query the dialog. HasDialog turns
        // true from this point.
        controller = &dialog;
        return true;
    }
    bool HasDialog() const override { return controller != nullptr; }
    void RefreshDialogControl(int id) override { refreshed.push_back(id); }
    void ShowDialog() override
    {
        dialogVisible = true;
        // Showing clears the iconified flag, so a shown dialog counts as restored.
        dialogIconified = false;
    }
    void HideDialog() override { dialogVisible = false; }
    void IconifyDialog() override { dialogIconified = true; }
};

// A clock that the test moves: the grace waits end when it passes them.
struct ManualTimers {
    milliseconds now{0};
    std::vector<std::pair<milliseconds, std::function<void()>>> pending;

    TrayHostGrace Grace()
    {
        // Does not schedule a real timer. Each request is recorded as due at now + period and
        // waits for AdvanceTo.
        return TrayHostGrace{kTrayHostGracePeriod, [this](milliseconds period, std::function<void()> elapsed) {
                                 pending.emplace_back(now + period, std::move(elapsed));
                             }};
    }
    void AdvanceTo(milliseconds time)
    {
        now = time;
        // Fires every timer due at `time`, searching again from the start after each one. A timer
        // added by a callback that is already due also fires in the same call.
        for (auto due = FirstDue(); due != pending.end(); due = FirstDue()) {
            // The callback is moved out and erased before it runs, so a callback that schedules
            // another timer cannot invalidate the iterator it came from.
            std::function<void()> elapsed = std::move(due->second);
            pending.erase(due);
            elapsed();
        }
    }

private:
    using Pending = std::vector<std::pair<milliseconds, std::function<void()>>>;
    Pending::iterator FirstDue()
    {
        // Returns the first due entry in insertion order, not the earliest due time. Timers due
        // together therefore fire in the order they were added.
        return std::find_if(pending.begin(), pending.end(), [this](const auto& timer) { return timer.first <= now; });
    }
};

// One start of the program: "Show dialog" as stored, a tray host there or
// not, and the wait for a tray on a clock that the test moves.
struct StartCase {
    // The body runs after every member, `ui` included, has been built. The stored "Show dialog"
    // value reaches TrayUi only because the services read settings when first asked.
    StartCase(std::uint32_t showDialog, bool trayHost)
    {
        store.SetDword(kSettingsKeyPath, kShowDialogValue, showDialog);
        view.trayHost = trayHost;
    }
    win::MemorySettingsStore store;
    traytest::UiServices services{store}; // reads the settings when first asked
    RecordingView view;
    ManualTimers timers;
    // Declared last, so the store, services, view and timers it uses already exist. The grace's
    // scheduler captures the timers' address, so a StartCase is used only where it was built.
    TrayUi ui{services.Services(), &view, timers.Grace()};
};

struct TrayFixture : ::testing::Test {
    win::MemorySettingsStore store;
    traytest::UiServices services{store};
    RecordingView view;
    // Empty until the first Ui() call. This lets a test write the store before TrayUi reads it;
    // that TrayUi gets the default grace.
    std::optional<TrayUi> ui;

    TrayUi& Ui()
    {
        if (!ui)
            ui.emplace(services.Services(), &view);
        return *ui;
    }
    std::optional<std::uint32_t> Stored(std::string_view name) { return store.QueryDword(kSettingsKeyPath, name); }
    static bool Checked(const TrayMenu& menu, win::WPARAM command)
    {
        // A command missing from the menu counts as unchecked.
        const TrayMenuItem* item = menu.Find(command);
        return item && item->checked;
    }
};

TEST(TrayMenuTest, TemplateHasTheItemsAtTheirPositions)
{
    const TrayMenu menu = LoadTrayMenu();
    // Six top-level items in total. Index 4 is a separator and index 5 is the last command. The
    // two submenus sit at the named popup positions.
    ASSERT_EQ(menu.items.size(), 6u);
    EXPECT_EQ(menu.items[0].command, cmd::kSettings);
    EXPECT_EQ(menu.items[3].command, cmd::kExit);
    EXPECT_TRUE(menu.items[4].separator);
    EXPECT_EQ(menu.items[5].command, cmd::kMoreWallpapers);
    const TrayMenuItem& icons = menu.items[kIconsPopupPosition];
    ASSERT_EQ(icons.items.size(), 2u);
    EXPECT_EQ(icons.items[0].command, cmd::kShowIcons);
    EXPECT_EQ(icons.items[1].command, cmd::kIconSmoothing);
    const TrayMenuItem& pictures = menu.items[kPicturePositionPopupPosition];
    ASSERT_EQ(pictures.items.size(), 3u);
    EXPECT_EQ(pictures.items[0].text, "Stretch");
    EXPECT_EQ(pictures.items[1].command, cmd::kFit);
    EXPECT_EQ(pictures.items[2].command, cmd::kFill);
    EXPECT_EQ(menu.Find(cmd::kToggleMute), nullptr); // offered by no item
}

TEST_F(TrayFixture, OnlyButtonReleaseOpensTheMenu)
{
    // The mouse message arrives as the lParam. Only the left and right button-up messages may pop
    // the menu; button-down, double click, mouse move and 0 must not.
    const struct {
        win::LPARAM message;
        bool opens;
    } kCases[] = {
        {WM_LBUTTONDOWN, false}, {WM_LBUTTONUP, true},  {WM_LBUTTONDBLCLK, false},
        {WM_RBUTTONDOWN, false}, {WM_RBUTTONUP, true},  {WM_RBUTTONDBLCLK, false},
        {0x200 /* mouse move */, false}, {0, false},
    };
    for (const auto& testCase : kCases) {
        view.popups.clear();
        Ui().ShowTrayMenu(testCase.message);
        EXPECT_EQ(view.popups.size(), testCase.opens ? 1u : 0u) << "lParam 0x" << std::hex << testCase.message;
    }
}

TEST_F(TrayFixture, CheckMarksShowTheSettingsAndIcons)
{
    // PicPos 0 checks Stretch, 1 checks Fit and 2 checks Fill. Each case builds its own store,
    // services, view and TrayUi, so nothing read at start is shared with the fixture's objects.
    const struct {
        std::uint32_t picPos;
        std::uint32_t smoothing;
        bool hideIcons;
        win::WPARAM checkedPosition;
    } kCases[] = {
        {2, 0, false, cmd::kFill},
        {0, 1, true, cmd::kStretch},
        {1, 7, false, cmd::kFit}, // any non-zero smoothing value is on
    };
    for (const auto& testCase : kCases) {
        win::MemorySettingsStore caseStore;
        caseStore.SetDword(kSettingsKeyPath, kPicPosValue, testCase.picPos);
        caseStore.SetDword(kSettingsKeyPath, kIconSmoothingValue, testCase.smoothing);
        traytest::UiServices caseServices(caseStore);
        if (testCase.hideIcons)
            caseServices.desktop.ToggleIcons();
        RecordingView caseView;
        TrayUi caseUi(caseServices.Services(), &caseView);
        caseUi.ShowTrayMenu(WM_RBUTTONUP);
        ASSERT_EQ(caseView.popups.size(), 1u);
        const TrayMenu& menu = caseView.popups.front();
        for (const win::WPARAM position : {cmd::kStretch, cmd::kFit, cmd::kFill})
            EXPECT_EQ(Checked(menu, position), position == testCase.checkedPosition) << "PicPos " << testCase.picPos;
        EXPECT_EQ(Checked(menu, cmd::kShowIcons), !testCase.hideIcons);
        EXPECT_EQ(Checked(menu, cmd::kIconSmoothing), testCase.smoothing != 0);
    }
}

TEST_F(TrayFixture, ChoosingFitReachesSettingsPlayerDialogAndMenu)
{
    // With an empty store, the dialog's picture position starts as Fill. Choosing Fit must then
    // reach all four places: the stored value 1, the player, the dialog control with a refresh of
    // that control, and the tray menu's check mark.
    ASSERT_TRUE(Ui().CreateSettingsDialog(true));
    ASSERT_TRUE(Ui().AddTrayIcon());
    ASSERT_EQ(view.controller->Control(dialog_id::kPicturePosition).selection, kPicPosFill);
    view.refreshed.clear();

    Ui().OnTrayCommand(cmd::kFit);

    EXPECT_EQ(Stored(kPicPosValue), 1u);
    EXPECT_EQ(services.player.PicturePosition(), kPicPosFit);
    EXPECT_EQ(view.controller->Control(dialog_id::kPicturePosition).selection, kPicPosFit);
    EXPECT_NE(std::find(view.refreshed.begin(), view.refreshed.end(), dialog_id::kPicturePosition),
              view.refreshed.end());
    ASSERT_FALSE(view.menuUpdates.empty());
    EXPECT_TRUE(Checked(view.menuUpdates.back(), cmd::kFit));
    EXPECT_FALSE(Checked(view.menuUpdates.back(), cmd::kFill));
}

TEST_F(TrayFixture, PicturePositionWithoutDialogStillActs)
{
    // Without a dialog, the command still stores 0 and sets Stretch on the player, and it creates
    // no dialog on the way.
    Ui().OnTrayCommand(cmd::kStretch);
    EXPECT_EQ(Stored(kPicPosValue), 0u);
    EXPECT_EQ(services.player.PicturePosition(), kPicPosStretch);
    EXPECT_EQ(view.dialogsCreated, 0);
}

TEST_F(TrayFixture, SmoothingTogglesAndLeavesSoundAlone)
{
    store.SetDword(kSettingsKeyPath, kMuteValue, 0);
    store.SetDword(kSettingsKeyPath, kSoundVolumeValue, 40);
    services.player.SetVolume(40, false);

    // Smoothing starts unset, so the first toggle stores 1 and the second stores 0. The mute and
    // volume checks after it show that the toggle touches nothing else.
    Ui().OnTrayCommand(cmd::kIconSmoothing);
    EXPECT_EQ(Stored(kIconSmoothingValue), 1u);
    EXPECT_EQ(services.settings.GetIconSmoothingSetting(), 1);
    Ui().OnTrayCommand(cmd::kIconSmoothing);
    EXPECT_EQ(Stored(kIconSmoothingValue), 0u);

    EXPECT_EQ(Stored(kMuteValue), 0u);
    EXPECT_EQ(Stored(kSoundVolumeValue), 40u);
    EXPECT_EQ(services.player.Volume(), 40);
    EXPECT_FALSE(services.player.Mute());
}

TEST_F(TrayFixture, MuteTogglesAndReachesPlayerAndDialog)
{
    // Mute is not stored, and the dialog shows it checked. The first toggle must store 0 and play
    // at the stored volume of 60; the second mutes the sound again.
    store.SetDword(kSettingsKeyPath, kSoundVolumeValue, 60);
    ASSERT_TRUE(Ui().CreateSettingsDialog(false));
    ASSERT_TRUE(view.controller->Control(dialog_id::kMuteSound).checked); // muted by default

    Ui().OnTrayCommand(cmd::kToggleMute);
    EXPECT_EQ(Stored(kMuteValue), 0u);
    EXPECT_EQ(services.player.Volume(), 60);
    EXPECT_FALSE(services.player.Mute());
    EXPECT_FALSE(view.controller->Control(dialog_id::kMuteSound).checked);

    Ui().OnTrayCommand(cmd::kToggleMute);
    EXPECT_TRUE(services.player.Mute());
    EXPECT_TRUE(view.controller->Control(dialog_id::kMuteSound).checked);
}

TEST_F(TrayFixture, ShowIconsTogglesTheShellsIconsAndTheDialogCheck)
{
    ASSERT_TRUE(Ui().CreateSettingsDialog(false));
    ASSERT_TRUE(services.IconListViewVisible());
    ASSERT_TRUE(view.controller->Control(dialog_id::kShowIcons).checked);

    // Each toggle flips the shell's icon list, the dialog's check box, and the check mark on the
    // next popup menu.
    Ui().OnTrayCommand(cmd::kShowIcons);
    EXPECT_FALSE(services.IconListViewVisible());
    EXPECT_FALSE(view.controller->Control(dialog_id::kShowIcons).checked);
    Ui().ShowTrayMenu(WM_LBUTTONUP);
    EXPECT_FALSE(Checked(view.popups.back(), cmd::kShowIcons));

    Ui().OnTrayCommand(cmd::kShowIcons);
    EXPECT_TRUE(services.IconListViewVisible());
    EXPECT_TRUE(view.controller->Control(dialog_id::kShowIcons).checked);
}

TEST_F(TrayFixture, ExitSendsCloseToTheManagerWindow)
{
    Ui().OnTrayCommand(cmd::kExit);
    const auto closes = services.MessagesOf(win::WM_CLOSE);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes.front().window, services.managerWindow);
    // Sent, not posted: the window is gone when the command returns.
    EXPECT_FALSE(services.windows.IsWindow(services.managerWindow));
}

TEST_F(TrayFixture, MoreWallpapersOpensStringThree)
{
    Ui().OnTrayCommand(cmd::kMoreWallpapers);
    // Exactly one address is launched: the one the test support's string table provides.
    EXPECT_EQ(services.launcher.uris, (std::vector<std::string>{traytest::kWallpapersAddress}));
}

TEST_F(TrayFixture, MoreWallpapersWithoutAnAddressStartsNothing)
{
    traytest::UiServices bare(store);
    // A string table holding only string 301 gives no address, so the command must launch nothing
    // rather than an empty address.
    bare.strings = LocalisedStrings([](LANGID) { return std::optional<std::string>("301\tRunning\n"); });
    TrayUi bareUi(bare.Services(), &view);
    bareUi.OnTrayCommand(cmd::kMoreWallpapers);
    EXPECT_TRUE(bare.launcher.uris.empty());
}

TEST_F(TrayFixture, UnknownCommandsDoNothing)
{
    ASSERT_TRUE(Ui().AddTrayIcon());
    const std::size_t messagesBefore = services.messages.size();
    const std::size_t updatesBefore = view.menuUpdates.size();
    // The whole wParam is the id: a notification code above it makes another id.
    for (const win::WPARAM command : {win::WPARAM{0}, win::WPARAM{40002}, win::WPARAM{40013}, win::WPARAM{40017},
                                      win::WPARAM{(1u << 16) | 40015}, win::WPARAM{2}, win::WPARAM{1017}})
        Ui().OnTrayCommand(command);
    EXPECT_EQ(services.messages.size(), messagesBefore);
    EXPECT_EQ(view.menuUpdates.size(), updatesBefore);
    EXPECT_EQ(view.dialogsCreated, 0);
    EXPECT_TRUE(services.launcher.uris.empty());
    EXPECT_FALSE(Stored(kPicPosValue).has_value());
    EXPECT_FALSE(Stored(kIconSmoothingValue).has_value());
    EXPECT_FALSE(Stored(kMuteValue).has_value());
    EXPECT_TRUE(services.IconListViewVisible());
}

TEST_F(TrayFixture, SettingsCommandShowsTheKeptDialog)
{
    // The first Settings command creates the dialog. The Hide click only hides it, so the second
    // command shows the same dialog: still one created.
    Ui().OnTrayCommand(cmd::kSettings);
    EXPECT_EQ(view.dialogsCreated, 1);
    EXPECT_TRUE(view.dialogVisible);
    view.controller->Click(dialog_id::kHide);
    EXPECT_FALSE(view.dialogVisible);
    Ui().OnTrayCommand(cmd::kSettings);
    EXPECT_EQ(view.dialogsCreated, 1);
    EXPECT_TRUE(view.dialogVisible);
}

// At start the dialog follows "Show dialog"; without a tray it is the only
// way to the settings, so it is shown whatever the setting says once the
// wait for a tray is over, and its close box iconifies it instead of
// hiding it.
TEST_F(TrayFixture, DialogAtStartFollowsShowDialogUnlessNoTray)
{
    // Without a tray host, the dialog is shown at start whatever "Show dialog" holds. With a host,
    // it follows the stored value.
    const struct {
        bool trayHost;
        std::uint32_t showDialog;
        bool shownAtStart;
    } kCases[] = {
        {true, 1, true},
        {true, 0, false},
        {false, 1, true},
        {false, 0, true},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(::testing::Message() << "tray host " << testCase.trayHost << ", Show dialog "
                                          << testCase.showDialog);
        StartCase start(testCase.showDialog, testCase.trayHost);
        TrayUi& caseUi = start.ui;
        RecordingView& caseView = start.view;
        ASSERT_TRUE(caseUi.CreateSettingsDialog(false));
        // Advancing to exactly the grace period fires the wait, since FirstDue treats a timer due
        // at `now` as due.
        start.timers.AdvanceTo(kTrayHostGracePeriod);
        EXPECT_EQ(caseView.dialogsCreated, 1); // made either way, for the tray's "Settings..."
        EXPECT_EQ(caseView.dialogVisible, testCase.shownAtStart);
        EXPECT_EQ(caseView.controller->Control(dialog_id::kDontShowAtStartup).checked, testCase.showDialog == 0);
        // Returns true with no host: the view records an icon only when a host is there, but the
        // balloon is shown in every case.
        EXPECT_TRUE(caseUi.AddTrayIcon()); // no tray is no failure: the dialog stands in
        EXPECT_EQ(caseView.icons.size(), testCase.trayHost ? 1u : 0u);
        EXPECT_EQ(caseView.balloons.size(), 1u);

        caseUi.OnTrayCommand(cmd::kSettings);
        EXPECT_TRUE(caseView.dialogVisible);
        // Closing through the Hide button hides the dialog when a tray exists. With no tray, it
        // iconifies the dialog and leaves it visible.
        caseView.controller->OnCommand(MakeCommand(dialog_id::kHide, BN_CLICKED));
        EXPECT_EQ(caseView.dialogIconified, !testCase.trayHost);
        EXPECT_EQ(caseView.dialogVisible, !testCase.trayHost);
    }
}

// A desktop's panel and the programs started at login come up together:
// the dialog stands in for a tray only when none has come within the grace
// period, "Show dialog" 1 shows it at once all the same, and the icon goes
// into a tray whenever one comes.
TEST_F(TrayFixture, DialogAtStartWaitsForALateTray)
{
    // A host arrival time of -1 marks "never". Every use compares with it before treating the
    // value as a time.
    constexpr milliseconds kNever{-1};
    const struct {
        const char* what;
        bool hostAtStart;
        milliseconds hostComesAt;
        std::uint32_t showDialog;
        bool shownAtOnce;
        bool shownInTheEnd;
    } kCases[] = {
        {"tray there", true, kNever, 0, false, false},
        {"tray there, Show dialog 1", true, kNever, 1, true, true},
        {"no tray, Show dialog 1", false, kNever, 1, true, true},
        {"no tray ever", false, kNever, 0, false, true},
        {"panel 8 s late", false, milliseconds(8000), 0, false, false},
        {"panel after the grace", false, kTrayHostGracePeriod + milliseconds(1000), 0, false, true},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.what);
        StartCase start(testCase.showDialog, testCase.hostAtStart);
        TrayUi& caseUi = start.ui;
        RecordingView& caseView = start.view;
        ManualTimers& timers = start.timers;
        ASSERT_TRUE(caseUi.CreateSettingsDialog(false));
        ASSERT_TRUE(caseUi.AddTrayIcon());
        EXPECT_EQ(caseView.dialogVisible, testCase.shownAtOnce);

        // Nothing changes before the grace period is over...
        if (testCase.hostComesAt != kNever && testCase.hostComesAt < kTrayHostGracePeriod) {
            timers.AdvanceTo(testCase.hostComesAt);
            // The host arrives while the wait is still pending. In the "panel 8 s late" case, the
            // dialog must then never appear, not even at the grace's end.
            caseView.SetTrayHost(true);
        }
        // One millisecond before the grace period ends, no wait has fired yet, so the dialog still
        // matches what the start showed.
        timers.AdvanceTo(kTrayHostGracePeriod - milliseconds(1));
        EXPECT_EQ(caseView.dialogVisible, testCase.shownAtOnce);
        // ...and the tray's late coming changes nothing after it.
        timers.AdvanceTo(kTrayHostGracePeriod + milliseconds(60000));
        // A host that comes only after the grace period receives the icon, but leaves the dialog
        // already shown.
        if (testCase.hostComesAt != kNever && !caseView.trayHost)
            caseView.SetTrayHost(true);
        EXPECT_EQ(caseView.dialogVisible, testCase.shownInTheEnd);
        EXPECT_FALSE(caseView.dialogIconified);

        const bool trayInTheEnd = testCase.hostAtStart || testCase.hostComesAt != kNever;
        // The icon is recorded once if a tray was there at start or came at any time, and never
        // when no tray came.
        EXPECT_EQ(caseView.icons.size(), trayInTheEnd ? 1u : 0u);
        EXPECT_EQ(caseUi.HasTrayIcon(), trayInTheEnd);
        EXPECT_EQ(caseView.balloons.size(), 1u); // shown once, when the icon was added
    }
}

// The grace period is a timeout of the program's main loop, dropped when a
// tray comes first.
TEST_F(TrayFixture, GraceIsATimeoutOfTheMainLoop)
{
    constexpr milliseconds kShortGrace{50};
    store.SetDword(kSettingsKeyPath, kShowDialogValue, 0);
    win::MainLoop& loop = services.windows.Loop();
    for (const bool trayComes : {false, true}) {
        SCOPED_TRACE(trayComes ? "a tray comes" : "no tray comes");
        RecordingView caseView;
        caseView.trayHost = false;
        // The empty scheduler leaves the timing to the program's main loop, with a real 50 ms
        // grace. RunUntil gives it 300 ms, and the dialog must stay hidden that long when a tray
        // arrived first.
        TrayUi caseUi(services.Services(), &caseView, TrayHostGrace{kShortGrace, {}});
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(caseUi.CreateSettingsDialog(false));
        EXPECT_FALSE(caseView.dialogVisible);
        if (trayComes)
            caseView.SetTrayHost(true);
        const bool shown = wintest::RunUntil(loop, [&] { return caseView.dialogVisible; }, kShortGrace * 6);
        EXPECT_EQ(shown, !trayComes);
        if (shown) {
            // A dialog shown by the timeout cannot appear before the grace period has passed.
            EXPECT_GE(std::chrono::steady_clock::now() - start, kShortGrace);
        }
    }
}

// A panel that restarts takes the icon again; a panel replaced by another
// gets it anew; while the icon is removed (the wallpaper hidden) no tray
// gets it.
TEST_F(TrayFixture, IconFollowsTheTrayHost)
{
    ASSERT_TRUE(Ui().AddTrayIcon());
    ASSERT_EQ(view.icons.size(), 1u);

    // Losing the host removes the icon once. Its return adds it again, and a replaced host causes
    // one removal and one add.
    view.SetTrayHost(false);
    EXPECT_EQ(view.removals, 1);
    EXPECT_FALSE(Ui().HasTrayIcon());
    view.SetTrayHost(true);
    EXPECT_EQ(view.icons.size(), 2u);
    EXPECT_TRUE(Ui().HasTrayIcon());
    EXPECT_EQ(view.icons.back().id, kTrayIconId);
    view.SetTrayHost(true); // another host in its place
    EXPECT_EQ(view.removals, 2);
    EXPECT_EQ(view.icons.size(), 3u);
    EXPECT_EQ(view.balloons.size(), 1u); // the balloon belongs to adding, not to docking

    // A re-docked icon's attached menu carries the check marks of now.
    Ui().OnTrayCommand(cmd::kFit);
    // Docking again after Fit must attach a menu that already has Fit checked.
    view.SetTrayHost(true);
    EXPECT_TRUE(Checked(view.addedMenus.back(), cmd::kFit));
    view.acceptIcon = false; // a tray that refuses: no icon, and nothing to remove later
    // Removes the held icon (removal 4), then the add is refused. When the next host accepts the
    // icon, nothing is removed first, so the count stays at 4.
    view.SetTrayHost(true);
    EXPECT_FALSE(Ui().HasTrayIcon());
    view.acceptIcon = true;
    view.SetTrayHost(true);
    EXPECT_EQ(view.removals, 4);
    EXPECT_TRUE(Ui().HasTrayIcon());

    // An icon removed by request is not brought back by a host leaving and returning.
    Ui().RemoveTrayIcon();
    EXPECT_EQ(view.removals, 5);
    const std::size_t iconsWhenRemoved = view.icons.size();
    view.SetTrayHost(false);
    view.SetTrayHost(true);
    EXPECT_EQ(view.icons.size(), iconsWhenRemoved);
    EXPECT_EQ(view.removals, 5);

    // Added while no tray is there: it goes into the next one.
    view.SetTrayHost(false);
    // Reports success even though no host is there. The icon goes into the next host to appear.
    EXPECT_TRUE(Ui().AddTrayIcon());
    EXPECT_EQ(view.icons.size(), iconsWhenRemoved);
    view.SetTrayHost(true);
    EXPECT_EQ(view.icons.size(), iconsWhenRemoved + 1);
}

TEST_F(TrayFixture, ForcedDialogShowsDespiteShowDialogOff)
{
    store.SetDword(kSettingsKeyPath, kShowDialogValue, 0);
    ASSERT_TRUE(Ui().CreateSettingsDialog(true));
    EXPECT_TRUE(view.dialogVisible);
}

// A fresh user sees the dialog; ticking "Don't show this at startup" keeps
// it hidden at the next start, and unticking it brings it back.
TEST_F(TrayFixture, DontShowAtStartupAppliesToTheNextStart)
{
    // Builds fresh services over the same store, so "Don't show this at startup" is read anew, the
    // way a later start would read it.
    const auto startShowsDialog = [this] {
        traytest::UiServices nextServices(store); // settings read anew, as a new process does
        RecordingView nextView;
        TrayUi nextUi(nextServices.Services(), &nextView);
        EXPECT_TRUE(nextUi.CreateSettingsDialog(false));
        return nextView.dialogVisible;
    };
    ASSERT_TRUE(Ui().CreateSettingsDialog(false));
    EXPECT_TRUE(view.dialogVisible);

    // The click stores the choice at once, but the dialog already open stays open. A second click
    // undoes the stored choice.
    view.controller->Click(dialog_id::kDontShowAtStartup);
    EXPECT_TRUE(view.dialogVisible); // this start's dialog stays open
    EXPECT_FALSE(startShowsDialog());

    view.controller->Click(dialog_id::kDontShowAtStartup);
    EXPECT_TRUE(startShowsDialog());
}

TEST_F(TrayFixture, TrayIconRecordAndRemoval)
{
    ASSERT_TRUE(Ui().AddTrayIcon());
    ASSERT_EQ(view.icons.size(), 1u);
    const TrayIconData& icon = view.icons.front();
    EXPECT_EQ(icon.window, services.managerWindow);
    // The id and the flag value are checked exactly as given, along with the manager window and
    // the tray callback message.
    EXPECT_EQ(icon.id, 1025u);
    EXPECT_EQ(icon.flags, 0x17u);
    EXPECT_EQ(icon.callbackMessage, win::WM_KXW_TRAY);
    EXPECT_EQ(icon.tip, u""); // the table has no string 303
    EXPECT_EQ(icon.balloonText, u"Animated wallpaper is running");
    EXPECT_EQ(icon.balloonTitle, u"Animated Wallpaper");
    ASSERT_EQ(view.balloons.size(), 1u);

    Ui().RemoveTrayIcon();
    // A second removal finds no icon and asks the view for nothing, so the count stays at 1.
    Ui().RemoveTrayIcon();
    EXPECT_EQ(view.removals, 1);
    // Added again (the wallpaper shown again): a new icon and balloon.
    ASSERT_TRUE(Ui().AddTrayIcon());
    EXPECT_EQ(view.icons.size(), 2u);
    EXPECT_EQ(view.balloons.size(), 2u);
}

TEST_F(TrayFixture, RefusedTrayIconIsAFailure)
{
    view.acceptIcon = false;
    // A refused icon counts as a failure: no balloon is shown, and there is nothing for a later
    // removal to take away.
    EXPECT_FALSE(Ui().AddTrayIcon());
    EXPECT_FALSE(Ui().HasTrayIcon());
    EXPECT_TRUE(view.balloons.empty());
    Ui().RemoveTrayIcon();
    EXPECT_EQ(view.removals, 0);
}

TEST(TrayIconTest, TextsAreCutToTheirFieldsWithoutSplittingPairs)
{
    const std::u16string longText(300, u'a');
    // 300 characters are cut to 127 for the tip and to 63 for the balloon title.
    EXPECT_EQ(FitTrayText(longText, kTrayTipSize).size(), 127u);
    EXPECT_EQ(FitTrayText(longText, kTrayBalloonTitleSize).size(), 63u);
    EXPECT_EQ(FitTrayText(u"short", kTrayTipSize), u"short");
    // A pair across the cut is dropped whole.
    std::u16string paired(62, u'a');
    paired += u"\U0001F600";
    // 62 'a' characters plus a surrogate pair make 64 code units. A limit of 63 would keep only
    // the pair's first half, so the whole pair is dropped, leaving 62. A size of 0 gives an empty
    // text.
    EXPECT_EQ(FitTrayText(paired, kTrayBalloonTitleSize), std::u16string(62, u'a'));
    EXPECT_EQ(FitTrayText(u"abc", 0), u"");
}

TEST_F(TrayFixture, WindowlessInterfaceStillActs)
{
    // With no view, the commands still reach the store, the player, the launcher and the manager
    // window. Dialog and tray calls report success.
    const std::unique_ptr<DesktopUi> windowless = MakeWindowlessDesktopUi(services.Services());
    EXPECT_TRUE(windowless->CreateSettingsDialog(true));
    EXPECT_TRUE(windowless->AddTrayIcon());
    windowless->ShowTrayMenu(WM_LBUTTONUP);
    windowless->OnTrayCommand(cmd::kSettings);
    windowless->OnTrayCommand(cmd::kFit);
    EXPECT_EQ(Stored(kPicPosValue), 1u);
    EXPECT_EQ(services.player.PicturePosition(), kPicPosFit);
    windowless->OnTrayCommand(cmd::kIconSmoothing);
    EXPECT_EQ(Stored(kIconSmoothingValue), 1u);
    windowless->OnTrayCommand(cmd::kMoreWallpapers);
    EXPECT_EQ(services.launcher.uris.size(), 1u);
    windowless->RemoveTrayIcon();
    windowless->OnTrayCommand(cmd::kExit);
    EXPECT_EQ(services.MessagesOf(win::WM_CLOSE).size(), 1u);
}

} // namespace
