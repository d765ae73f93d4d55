/*
 * Implements the two fake tray hosts. FakeXSystemTray works directly on its own Xlib connection:
 * the constructor interns the atoms, Start takes the selection with a fresh window and broadcasts
 * it, Stop destroys that window, and DockRequests drains the event queue.
 * FakeStatusNotifierWatcher runs a GLib main loop on its own thread. Every GDBus call is posted to
 * that loop through RunOnThread, which blocks until the job has run. State read from the test's
 * thread (owned flag, host flag, item count) is atomic.
 */
#include "FakeTrayHosts.h"

#include <gio/gio.h>

#include <cstdlib>
#include <future>

#include "tests/support/BoundedWait.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace traytest {

namespace {

// In a _NET_SYSTEM_TRAY_OPCODE message, data.l[1] carries the opcode, and 0 is the system tray
// standard's dock request.
constexpr long kDockRequestOpcode = 0;

} // namespace

// ---- the X system tray

FakeXSystemTray::FakeXSystemTray() : display_(XOpenDisplay(nullptr))
{
    // With no display every atom stays 0. Start, Stop and DockRequests use display_ unchecked, so
    // callers test Connected() first.
    if (!display_)
        return;
    // The selection is per screen; screen 0 gives _NET_SYSTEM_TRAY_S0.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(XDefaultScreen(display_));
    selection_ = XInternAtom(display_, selection.c_str(), False);
    manager_ = XInternAtom(display_, "MANAGER", False);
    opcode_ = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
}

FakeXSystemTray::~FakeXSystemTray()
{
    if (!display_)
        return;
    // Stop runs first so the window is destroyed while the connection is still open.
    Stop();
    XCloseDisplay(display_);
}

void FakeXSystemTray::Start()
{
    const Window root = XDefaultRootWindow(display_);
    // A 1x1 window, never mapped here; it exists only to own the selection.
    window_ = XCreateSimpleWindow(display_, root, -1, -1, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    // The MANAGER client message carries the timestamp, the selection atom and the owner window in
    // l[0..2]. Clients watching the root window's structure events learn from it that a tray has
    // appeared.
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = manager_;
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection_);
    announce.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, root, False, StructureNotifyMask, &announce);
    // Flushes ownership and announcement to the server before Start returns, so a test can check
    // for docking right away.
    XSync(display_, False);
}

void FakeXSystemTray::Stop()
{
    // Makes Stop a no-op without Start or when called twice, as the destructor also calls it.
    if (window_ == 0)
        return;
    XDestroyWindow(display_, window_);
    // Cleared so that a later Start can create a new window, as a restarting tray does.
    window_ = 0;
    XSync(display_, False);
}

int FakeXSystemTray::DockRequests()
{
    // XPending does not block, so this reads only what has already arrived. Events that are not
    // dock requests are discarded, and the count accumulates across calls.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage && event.xclient.message_type == opcode_ &&
            event.xclient.data.l[1] == kDockRequestOpcode)
            ++dockRequests_;
    }
    return dockRequests_;
}

// ---- the StatusNotifier watcher

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

constexpr const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// User data for the registered object: pointers to the watcher's atomics. The destroy notify
// passed to g_dbus_connection_register_object frees it.
struct WatcherCalls {
    static void Method(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* counters = static_cast<WatcherCalls*>(data);
        const std::string name = method;
        if (name == "RegisterStatusNotifierItem") {
            ++*counters->items;
            const gchar* service = nullptr;
            // "(&s)" borrows the string from parameters, which stays alive for the signal emitted
            // next.
            g_variant_get(parameters, "(&s)", &service);
            g_dbus_connection_emit_signal(connection, nullptr, kWatcherPath, kWatcherInterface,
                                          "StatusNotifierItemRegistered", g_variant_new("(s)", service), nullptr);
        } else if (name == "RegisterStatusNotifierHost") {
            *counters->hostRegistered = true;
            g_dbus_connection_emit_signal(connection, nullptr, kWatcherPath, kWatcherInterface,
                                          "StatusNotifierHostRegistered", nullptr, nullptr);
        }
        // Every method, known or not, replies with an empty result.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                              GError**, gpointer data)
    {
        auto* counters = static_cast<WatcherCalls*>(data);
        const std::string name = property;
        if (name == "IsStatusNotifierHostRegistered")
            return g_variant_new_boolean(counters->hostRegistered->load());
        if (name == "ProtocolVersion")
            return g_variant_new_int32(0);
        // Any other property, RegisteredStatusNotifierItems included, reads as an empty string
        // list.
        return g_variant_new_strv(nullptr, 0);
    }

    std::atomic<int>* items;
    std::atomic<bool>* hostRegistered;
};

// No set_property entry, since every property is read-only.
constexpr GDBusInterfaceVTable kWatcherVTable = {WatcherCalls::Method, WatcherCalls::Property, nullptr, {}};

// Lives on RunOnThread's stack, which does not return until `done` is set.
struct ThreadJob {
    FakeStatusNotifierWatcher* self;
    void (*work)(FakeStatusNotifierWatcher&);
    std::promise<void> done;
};

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher()
{
    // Without a session bus GLib would try to start one of its own.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // A private context, so the fake's sources never run on the default context.
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
        // Being thread-default here makes GDBus callbacks set up from this thread dispatch on this
        // loop.
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
    // Each failure leaves connection_ null, which is what Connected() reports.
    RunOnThread([](FakeStatusNotifierWatcher& self) {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        g_clear_error(&error);
        if (!address)
            return;
        self.connection_ = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        g_clear_error(&error);
        if (!self.connection_)
            return;
        self.introspection_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
        auto* calls = new WatcherCalls{&self.itemsRegistered_, &self.hostRegistered_};
        self.objectId_ = g_dbus_connection_register_object(
            self.connection_, kWatcherPath, self.introspection_->interfaces[0], &kWatcherVTable, calls,
            [](gpointer data) { delete static_cast<WatcherCalls*>(data); }, nullptr);
    });
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    if (!context_)
        return;
    // Unowning, unregistering and closing happen on the loop thread. The loop is quit and joined
    // only after that, and the remaining objects are freed once no thread uses them.
    RunOnThread([](FakeStatusNotifierWatcher& self) {
        UnownName(self);
        if (!self.connection_)
            return;
        g_dbus_connection_unregister_object(self.connection_, self.objectId_);
        g_dbus_connection_close_sync(self.connection_, nullptr, nullptr);
        g_object_unref(self.connection_);
        self.connection_ = nullptr;
    });
    g_main_loop_quit(loop_);
    thread_.join();
    if (introspection_)
        g_dbus_node_info_unref(introspection_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void FakeStatusNotifierWatcher::RunOnThread(void (*work)(FakeStatusNotifierWatcher&))
{
    ThreadJob job{this, work, {}};
    std::future<void> done = job.done.get_future();
    // An idle source attached to context_ runs the job on the loop thread at its next iteration.
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<ThreadJob*>(data);
            pending->work(*pending->self);
            pending->done.set_value();
            return G_SOURCE_REMOVE;
        },
        &job, nullptr);
    g_source_attach(source, context_);
    // The attached context keeps its own reference.
    g_source_unref(source);
    // Blocks until the job has set its promise, within the bounded wait.
    testsupport::WaitUntilReadyOrAbort(done, "the fake StatusNotifier watcher's thread to do what it was given");
}

void FakeStatusNotifierWatcher::Start(bool hostRegistered)
{
    // Set before the name is owned, so the first property read already gives the requested answer.
    hostRegistered_ = hostRegistered;
    RunOnThread(OwnName);
}

void FakeStatusNotifierWatcher::RegisterHost()
{
    // The property turns true before the signal, so a listener that queries on receiving the
    // signal sees true.
    hostRegistered_ = true;
    RunOnThread(EmitHostRegistered);
}

void FakeStatusNotifierWatcher::Stop() { RunOnThread(UnownName); }

void FakeStatusNotifierWatcher::OwnName(FakeStatusNotifierWatcher& self)
{
    // owned_ changes only in these callbacks, once the bus answers, so Owned() may still read
    // false right after Start.
    self.ownerId_ = g_bus_own_name_on_connection(
        self.connection_, kWatcherName, G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) {
            static_cast<FakeStatusNotifierWatcher*>(data)->owned_ = true;
        },
        [](GDBusConnection*, const gchar*, gpointer data) {
            static_cast<FakeStatusNotifierWatcher*>(data)->owned_ = false;
        },
        &self, nullptr);
}

void FakeStatusNotifierWatcher::EmitHostRegistered(FakeStatusNotifierWatcher& self)
{
    g_dbus_connection_emit_signal(self.connection_, nullptr, kWatcherPath, kWatcherInterface,
                                  "StatusNotifierHostRegistered", nullptr, nullptr);
}

void FakeStatusNotifierWatcher::UnownName(FakeStatusNotifierWatcher& self)
{
    // Without an owned name this does nothing, so Stop followed by the destructor is harmless.
    if (self.ownerId_ == 0)
        return;
    g_bus_unown_name(self.ownerId_);
    self.ownerId_ = 0;
    self.owned_ = false;
}

} // namespace traytest
