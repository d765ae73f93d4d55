/*
 * Runs a small window manager on the main loop. Each class is a shared record keyed by its
 * lower-cased name, and each window is a Record keyed by its handle, linked into a sibling list:
 * topLevel_ or its parent's children. Three polled loop sources dispatch posted messages, pending
 * paints and SDL events, and all of them reach a procedure through SendMessage. live_ mirrors the
 * handles in windows_ under a mutex so that PostMessage can check them from other threads.
 * Destruction goes through DestroyTree: it marks the window, sends WM_DESTROY, destroys the
 * children and then calls Remove to unlink everything.
 */
#include "platform/win/Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace win {

// Shared by the class map and by every window of the class, so a procedure outlives
// UnregisterClass while a call to it is still running.
struct WindowSystem::ClassRecord {
    WindowClass windowClass;
    std::uint16_t atom = 0;
};

// Per-window state. rect is absolute, so a child's stored rect already includes its parent's
// origin. destroying is set once DestroyTree starts, and from then on the window refuses new
// children, new timers and a second destruction.
struct WindowSystem::Record {
    HWND handle = nullptr;
    std::shared_ptr<ClassRecord> windowClass;
    std::string title;
    DWORD style = 0;
    RECT rect;
    HWND parent = nullptr;
    std::vector<HWND> children; // z-order, topmost first
    std::shared_ptr<NativeWindow> native;
    bool paintPending = false;
    bool destroying = false;
};

namespace {

// Lower-cases byte by byte, so "Main" and "MAIN" give the same key. The unsigned char parameter
// keeps std::tolower away from negative values.
std::string ClassKey(std::string_view name)
{
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

enum class ShowAction { Hide, Show, Keep };

struct ShowCommand {
    int command;
    ShowAction action;
};

// Commands that minimise or maximise have no meaning for our windows and
// leave the visibility as it is.
constexpr std::array kShowCommands{
    ShowCommand{SW_HIDE, ShowAction::Hide},          ShowCommand{SW_SHOWNORMAL, ShowAction::Show},
    ShowCommand{SW_SHOWNOACTIVATE, ShowAction::Show}, ShowCommand{SW_SHOW, ShowAction::Show},
    ShowCommand{SW_SHOWNA, ShowAction::Show},
};

// Linear lookup; any command missing from the table, such as a minimise, yields Keep.
ShowAction ActionOf(int command)
{
    for (const ShowCommand& entry : kShowCommands) {
        if (entry.command == command)
            return entry.action;
    }
    return ShowAction::Keep;
}

} // namespace

// Posting wakes the loop, so posts from other threads are noticed; timers deliver WM_TIMER
// synchronously through SendMessage.
WindowSystem::WindowSystem(MainLoop& loop)
    : loop_(loop),
      queue_([&loop] { loop.Wakeup(); }),
      timers_(loop, [this](HWND window, UINT_PTR id) { SendMessage(window, WM_TIMER, id, 0); })
{
    // Posted messages and SDL events share a priority, and paints have their own. The SDL source
    // asks for a kSdlPollMs bound only while some window has an on-screen window, and -1
    // otherwise.
    postedSource_ = loop_.AddPolled(MainLoop::kPriorityMessages,
                                    {[this] { return queue_.HasWork(); }, nullptr, [this] { DispatchPosted(); }});
    paintSource_ = loop_.AddPolled(MainLoop::kPriorityPaint,
                                   {[this] { return HasPaintWork(); }, nullptr, [this] { DispatchPaints(); }});
    sdlSource_ = loop_.AddPolled(MainLoop::kPriorityMessages,
                                 {[this] { return SdlEventsWaiting(); },
                                  [this] { return HasNativeWindows() ? kSdlPollMs : -1; },
                                  [this] { PumpSdlEvents(); }});
}

// The desktop watch and the sources capture this, so they are released before the members they
// call into are destroyed.
WindowSystem::~WindowSystem()
{
    desktopWatch_.reset();
    sdlSource_.Reset();
    paintSource_.Reset();
    postedSource_.Reset();
}

// ---- Classes -----------------------------------------------------------------

std::uint16_t WindowSystem::RegisterClass(WindowClass windowClass)
{
    if (windowClass.name.empty() || !windowClass.proc) {
        lastError_ = "a window class needs a name and a procedure";
        return 0;
    }
    std::string key = ClassKey(windowClass.name);
    // The duplicate check is case-insensitive: after "Main" is registered, "main" fails.
    if (classes_.count(key) != 0) {
        lastError_ = "window class \"" + windowClass.name + "\" is already registered";
        return 0;
    }
    auto record = std::make_shared<ClassRecord>(ClassRecord{std::move(windowClass), nextAtom_++});
    const std::uint16_t atom = record->atom;
    classes_.emplace(std::move(key), std::move(record));
    return atom;
}

bool WindowSystem::IsClassRegistered(std::string_view name) const { return classes_.count(ClassKey(name)) != 0; }

bool WindowSystem::UnregisterClass(std::string_view name)
{
    const auto found = classes_.find(ClassKey(name));
    if (found == classes_.end()) {
        lastError_ = "window class \"" + std::string(name) + "\" is not registered";
        return false;
    }
    // Every window in the map counts, including one that is still being destroyed.
    for (const auto& [handle, record] : windows_) {
        if (record->windowClass == found->second) {
            lastError_ = "window class \"" + std::string(name) + "\" still has windows";
            return false;
        }
    }
    classes_.erase(found);
    return true;
}

// ---- Windows -----------------------------------------------------------------

WindowSystem::Record* WindowSystem::Find(HWND window) const
{
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second.get();
}

// A child whose parent is no longer in the map has no list, and callers must handle the null.
std::vector<HWND>* WindowSystem::SiblingsOf(const Record& record)
{
    if (!record.parent)
        return &topLevel_;
    Record* parent = Find(record.parent);
    return parent ? &parent->children : nullptr;
}

const std::vector<HWND>* WindowSystem::SiblingsOf(const Record& record) const
{
    // Reuses the non-const overload, which changes nothing.
    return const_cast<WindowSystem*>(this)->SiblingsOf(record);
}

HWND WindowSystem::CreateWindow(std::string_view className, std::string_view title, DWORD style, int x, int y,
                                int width, int height, HWND parent)
{
    auto found = classes_.find(ClassKey(className));
    if (found == classes_.end()) {
        lastError_ = "unknown window class \"" + std::string(className) + "\"";
        return nullptr;
    }
    // A parent that is being destroyed is refused, so no child is added to a tree that is being
    // torn down.
    const Record* parentRecord = parent ? Find(parent) : nullptr;
    if (parent && (!parentRecord || parentRecord->destroying)) {
        lastError_ = "the parent is not a window";
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        lastError_ = "a child window needs a parent";
        return nullptr;
    }
    // Offsets are taken from the parent's absolute rect, and negative sizes clamp to zero. For a
    // parent at left 100, top 50 with x 10, y 20, width 30 and height -5, the rect is {110, 70,
    // 140, 70}.
    const LONG originX = parentRecord ? parentRecord->rect.left : 0;
    const LONG originY = parentRecord ? parentRecord->rect.top : 0;
    RECT rect{originX + x, originY + y, originX + x + std::max(width, 0), originY + y + std::max(height, 0)};

    auto record = std::make_unique<Record>();
    record->windowClass = found->second;
    record->title = std::string(title);
    record->style = style;
    record->rect = rect;
    record->parent = parent;
    // The on-screen window is made hidden; it is shown only through SyncNativeVisibility below. On
    // failure, CreateDesktop has filled lastError_, and the record is freed before any handle
    // exists.
    if (found->second->windowClass.surface == WindowSurface::Desktop) {
        record->native = NativeWindow::CreateDesktop({record->title, rect, false}, &lastError_);
        if (!record->native)
            return nullptr;
        WatchDesktopFor(*record->native);
    }
    // Handles come from a counter that only increases.
    const HWND handle = reinterpret_cast<HWND>(nextHandle_++);
    record->handle = handle;
    windows_.emplace(handle, std::move(record));
    // Never null here, because a non-null parent was found above.
    std::vector<HWND>* siblings = SiblingsOf(*Find(handle));
    siblings->insert(siblings->begin(), handle); // new windows come to the top
    {
        std::lock_guard lock(liveMutex_);
        live_.insert(handle);
    }
    // The native window appears only if every ancestor is visible as well.
    if (style & WS_VISIBLE) {
        SyncNativeVisibility(handle);
        InvalidateRect(handle);
    }
    return handle;
}

bool WindowSystem::DestroyWindow(HWND window)
{
    const Record* record = Find(window);
    if (!record || record->destroying)
        return false;
    DestroyTree(window);
    return true;
}

// Works in post-order: each window gets WM_DESTROY before its children, but it is removed only
// after its whole subtree has been removed.
void WindowSystem::DestroyTree(HWND window)
{
    Record* record = Find(window);
    if (!record || record->destroying)
        return;
    // Marked first, so a procedure that calls DestroyWindow on this window again, or on an
    // ancestor, skips it.
    record->destroying = true;
    if (record->native)
        SetNativeVisible(*record->native, false);
    SendMessage(window, WM_DESTROY, 0, 0);
    // Looked up again after the procedure ran, and abandoned if the window is gone.
    record = Find(window);
    if (!record)
        return;
    // A child's WM_DESTROY may destroy its siblings: work on a copy.
    const std::vector<HWND> children = record->children;
    for (HWND child : children)
        DestroyTree(child);
    Remove(window);
}

void WindowSystem::Remove(HWND window)
{
    Record* record = Find(window);
    if (!record)
        return;
    // The parent may already be gone when a window destroys its own parent
    // from inside its WM_DESTROY.
    if (std::vector<HWND>* siblings = SiblingsOf(*record))
        std::erase(*siblings, window);
    // Its timers go with it, so no WM_TIMER names a dead handle.
    timers_.KillAll(window);
    if (desktopWatch_ && record->native)
        desktopWatch_->Forget(record->native->X11Window());
    {
        std::lock_guard lock(liveMutex_);
        live_.erase(window);
    }
    // Frees the Record; an on-screen window stays alive only as long as other holders of its
    // shared pointer remain.
    windows_.erase(window);
}

HWND WindowSystem::FindWindow(std::string_view className) const { return FindWindowEx(nullptr, nullptr, className); }

// A null parent searches the top-level list. A childAfter that is not in the list gives null;
// otherwise the search starts just below it, so for [A, B, C] and childAfter A only B and C are
// tried.
HWND WindowSystem::FindWindowEx(HWND parent, HWND childAfter, std::string_view className) const
{
    const Record* parentRecord = parent ? Find(parent) : nullptr;
    if (parent && !parentRecord)
        return nullptr;
    const std::vector<HWND>& list = parentRecord ? parentRecord->children : topLevel_;
    auto from = list.begin();
    if (childAfter) {
        from = std::find(list.begin(), list.end(), childAfter);
        if (from == list.end())
            return nullptr;
        ++from;
    }
    const std::string key = ClassKey(className);
    for (auto it = from; it != list.end(); ++it) {
        // Find cannot fail here, because sibling lists hold only handles that are still in
        // windows_.
        if (ClassKey(Find(*it)->windowClass->windowClass.name) == key)
            return *it;
    }
    return nullptr;
}

// Lists run topmost first, so this gives the window just below, or null at the bottom.
HWND WindowSystem::GetNextWindow(HWND window) const
{
    const Record* record = Find(window);
    if (!record)
        return nullptr;
    const std::vector<HWND>* siblings = SiblingsOf(*record);
    if (!siblings)
        return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), window);
    if (it == siblings->end() || ++it == siblings->end())
        return nullptr;
    return *it;
}

HWND WindowSystem::GetParent(HWND window) const
{
    const Record* record = Find(window);
    return record ? record->parent : nullptr;
}

bool WindowSystem::IsWindow(HWND window) const { return Find(window) != nullptr; }

bool WindowSystem::IsWindowVisible(HWND window) const
{
    // Walks up the ancestors, and each of them needs WS_VISIBLE.
    for (const Record* record = Find(window); record; record = Find(record->parent)) {
        if (!(record->style & WS_VISIBLE))
            return false;
        if (!record->parent)
            return true;
    }
    // Reached when an ancestor's parent is no longer in the map, and such a window counts as
    // hidden.
    return false;
}

bool WindowSystem::ShowWindow(HWND window, int command)
{
    Record* record = Find(window);
    if (!record)
        return false;
    const bool wasVisible = (record->style & WS_VISIBLE) != 0;
    const ShowAction action = ActionOf(command);
    // Returns the previous visibility. A command that changes nothing returns early, with no
    // native sync and no repaint; a hidden window shown with SW_SHOW becomes visible, is synced
    // and invalidated, and returns false.
    if (action == ShowAction::Keep || (action == ShowAction::Show) == wasVisible)
        return wasVisible;
    if (action == ShowAction::Show)
        record->style |= WS_VISIBLE;
    else
        record->style &= ~WS_VISIBLE;
    SyncNativeVisibility(window);
    // A window that appears is drawn anew.
    if (action == ShowAction::Show)
        InvalidateRect(window);
    return wasVisible;
}

void WindowSystem::SyncNativeVisibility(HWND window)
{
    const Record* record = Find(window);
    if (!record)
        return;
    // Shown only when the whole ancestor chain is visible and the window is not dying. Descendants
    // are re-synced because a parent's state decides theirs.
    if (record->native)
        SetNativeVisible(*record->native, IsWindowVisible(window) && !record->destroying);
    for (HWND child : record->children)
        SyncNativeVisibility(child);
}

// A hidden window's place is not kept: the watch would otherwise map it
// again when it moves it (and a move may be under way as it is hidden).
// Shown, it is kept again and its place checked.
void WindowSystem::SetNativeVisible(NativeWindow& native, bool visible)
{
    native.SetVisible(visible);
    if (!desktopWatch_)
        return;
    if (visible)
        desktopWatch_->Keep(native.X11Window());
    else
        desktopWatch_->Forget(native.X11Window());
}

LRESULT WindowSystem::SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An unknown handle gives 0 without calling any procedure.
    const Record* record = Find(window);
    if (!record)
        return 0;
    // The procedure may destroy its own window: keep the class (and with it
    // the procedure) alive for the call.
    std::shared_ptr<ClassRecord> windowClass = record->windowClass;
    return windowClass->windowClass.proc(window, message, wParam, lParam);
}

std::string WindowSystem::GetClassName(HWND window) const
{
    const Record* record = Find(window);
    return record ? record->windowClass->windowClass.name : std::string();
}

std::string WindowSystem::GetWindowText(HWND window) const
{
    const Record* record = Find(window);
    return record ? record->title : std::string();
}

DWORD WindowSystem::GetStyle(HWND window) const
{
    const Record* record = Find(window);
    return record ? record->style : 0;
}

bool WindowSystem::GetWindowRect(HWND window, RECT* rect) const
{
    const Record* record = Find(window);
    if (!record || !rect)
        return false;
    *rect = record->rect;
    return true;
}

// Shifts the window and all its descendants by the same delta, so the children keep their offsets
// within the parent.
void WindowSystem::MoveTree(Record& record, LONG dx, LONG dy)
{
    record.rect = {record.rect.left + dx, record.rect.top + dy, record.rect.right + dx, record.rect.bottom + dy};
    if (record.native)
        record.native->SetRect(record.rect);
    for (HWND child : record.children) {
        if (Record* childRecord = Find(child))
            MoveTree(*childRecord, dx, dy);
    }
}

bool WindowSystem::SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    Record* record = Find(window);
    if (!record)
        return false;
    // Size is applied first, keeping left and top, so the move below shifts the rect at its new
    // size.
    if (!(flags & SWP_NOSIZE)) {
        record->rect.right = record->rect.left + std::max(width, 0);
        record->rect.bottom = record->rect.top + std::max(height, 0);
        if (record->native)
            record->native->SetRect(record->rect);
    }
    // x and y are relative to the parent. With a parent left of 100, x of 10 and a current left of
    // 50, the delta is 60.
    if (!(flags & SWP_NOMOVE)) {
        const Record* parent = Find(record->parent);
        const LONG left = (parent ? parent->rect.left : 0) + x;
        const LONG top = (parent ? parent->rect.top : 0) + y;
        MoveTree(*record, left - record->rect.left, top - record->rect.top);
    }
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>* list = SiblingsOf(*record);
        // With no sibling list, size and position stay applied and the call still succeeds.
        if (!list)
            return true;
        std::vector<HWND>& siblings = *list;
        const bool toBottom = insertAfter == HWND_BOTTOM;
        const bool toTop = insertAfter == HWND_TOP;
        // The order changes only for HWND_TOP, HWND_BOTTOM or an existing sibling other than the
        // window itself.
        const bool afterSibling = !toTop && !toBottom && insertAfter != window &&
                                  std::find(siblings.begin(), siblings.end(), insertAfter) != siblings.end();
        if (toTop || toBottom || afterSibling) {
            std::erase(siblings, window);
            auto at = toTop ? siblings.begin()
                            : toBottom ? siblings.end()
                                       : std::find(siblings.begin(), siblings.end(), insertAfter) + 1;
            siblings.insert(at, window);
        }
    }
    return true;
}

std::shared_ptr<NativeWindow> WindowSystem::GetNativeWindow(HWND window) const
{
    const Record* record = Find(window);
    return record ? record->native : nullptr;
}

// ---- Messages ------------------------------------------------------------------

bool WindowSystem::PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        // Checks live_ rather than windows_, because windows_ is touched only on the main thread.
        // The window may still be gone by the time the message is dispatched.
        std::lock_guard lock(liveMutex_);
        if (live_.count(window) == 0)
            return false;
    }
    queue_.Post({window, message, wParam, lParam});
    return true;
}

void WindowSystem::PostQuitMessage(int exitCode) { queue_.PostQuit(exitCode); }

LRESULT WindowSystem::DefWindowProc(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

void WindowSystem::DispatchPosted()
{
    // Only what is queued now: messages posted by these handlers wait for
    // the next iteration, so a handler that posts to itself cannot starve
    // the rest of the loop.
    for (std::size_t count = queue_.Size();; --count) {
        // Nothing posted after the quit request is dispatched.
        if (std::optional<int> exitCode = queue_.TakeQuit()) {
            loop_.Quit(*exitCode);
            return;
        }
        // Once the snapshot count reaches zero, nothing more is taken. If three messages were
        // queued and their handlers post two more, only the three run in this call.
        std::optional<MSG> message = count > 0 ? queue_.Take() : std::nullopt;
        if (!message)
            return;
        // A message for a window destroyed since it was posted is dropped.
        SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
    }
}

bool WindowSystem::InvalidateRect(HWND window)
{
    Record* record = Find(window);
    if (!record)
        return false;
    // Only a flag, and no region is kept; repeated calls still give a single WM_PAINT.
    record->paintPending = true;
    return true;
}

bool WindowSystem::HasPendingPaint(HWND window) const
{
    const Record* record = Find(window);
    return record && record->paintPending;
}

bool WindowSystem::HasPaintWork() const
{
    // A hidden window's pending paint does not count, and its flag waits until the window is
    // shown.
    return std::any_of(windows_.begin(), windows_.end(), [this](const auto& entry) {
        return entry.second->paintPending && IsWindowVisible(entry.first);
    });
}

void WindowSystem::DispatchPaints()
{
    // Collected first, because paint handlers may create or destroy windows and so change the map.
    std::vector<HWND> due;
    for (const auto& [handle, record] : windows_) {
        if (record->paintPending && IsWindowVisible(handle))
            due.push_back(handle);
    }
    for (HWND window : due) {
        Record* record = Find(window);
        // Checked again: an earlier handler may have destroyed this window, or painted it through
        // a send.
        if (!record || !record->paintPending)
            continue;
        // Cleared first: a paint handler that invalidates again gets one more.
        record->paintPending = false;
        SendMessage(window, WM_PAINT, 0, 0);
    }
}

// ---- Timers --------------------------------------------------------------------

UINT_PTR WindowSystem::SetTimer(HWND window, UINT_PTR id, UINT elapseMs)
{
    const Record* record = Find(window);
    // Unknown or dying windows get no timer, and the call returns 0.
    if (!record || record->destroying)
        return 0;
    return timers_.Set(window, id, elapseMs);
}

bool WindowSystem::KillTimer(HWND window, UINT_PTR id) { return timers_.Kill(window, id); }

// ---- SDL events ------------------------------------------------------------------

bool WindowSystem::SdlEventsWaiting()
{
    if (!SdlVideo::Running())
        return false;
    // Pumps, then peeks without removing anything, so PumpSdlEvents still sees every event.
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool WindowSystem::HasNativeWindows() const
{
    return std::any_of(windows_.begin(), windows_.end(),
                       [](const auto& entry) { return entry.second->native != nullptr; });
}

HWND WindowSystem::WindowOfSdlId(std::uint32_t id) const
{
    // A linear scan. An event for a window that has already been removed gives null, and the calls
    // it feeds then do nothing.
    for (const auto& [handle, record] : windows_) {
        if (record->native && record->native->Id() == id)
            return handle;
    }
    return nullptr;
}

void WindowSystem::PostDisplayChange()
{
    // Posted rather than sent, so the handlers run from message dispatch.
    for (const auto& [handle, record] : windows_) {
        if (record->native)
            PostMessage(handle, WM_DISPLAYCHANGE, 0, 0);
    }
}

void WindowSystem::WatchDesktopFor(const NativeWindow& native)
{
    const std::uint64_t x11Window = native.X11Window();
    // A window that is not on X has no X window here, and nothing is watched.
    if (!x11Window)
        return;
    // The watch is opened when the first on-screen window on X appears. If it cannot be opened, it
    // stays null and this window is not kept.
    if (!desktopWatch_)
        desktopWatch_ = DesktopWatch::Open(loop_, [this] { PostDisplayChange(); });
    if (desktopWatch_)
        desktopWatch_->Keep(x11Window);
}

void WindowSystem::PumpSdlEvents()
{
    if (!SdlVideo::Running())
        return;
    SDL_Event event;
    // Drains every queued event in one pass.
    while (SDL_PollEvent(&event)) {
        // DefWindowProc turns each WM_CLOSE into a destruction.
        if (event.type == SDL_QUIT) {
            for (const auto& [handle, record] : windows_) {
                if (record->native)
                    PostMessage(handle, WM_CLOSE, 0, 0);
            }
            continue;
        }
        if (event.type == SDL_DISPLAYEVENT) {
            PostDisplayChange();
            continue;
        }
        if (event.type != SDL_WINDOWEVENT)
            continue;
        // Other kinds of window events are ignored.
        const HWND window = WindowOfSdlId(event.window.windowID);
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            InvalidateRect(window);
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            PostMessage(window, WM_CLOSE, 0, 0);
    }
}

} // namespace win
