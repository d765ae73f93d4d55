#include "player/ui/StatusNotifierWatch.h"

#include <gio/gio.h>

#include <string_view>
#include <utility>

namespace player {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kHostRegisteredProperty = "IsStatusNotifierHostRegistered";
constexpr int kBusTimeoutMs = 1000;

} // namespace

StatusNotifierWatch::StatusNotifierWatch(std::function<void()> changed) : changed_(std::move(changed))
{
    // Without a session bus the name is simply never there.
    nameWatch_ = g_bus_watch_name(
        G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection* bus, const gchar*, const gchar* owner, gpointer self) {
            static_cast<StatusNotifierWatch*>(self)->WatcherAppeared(bus, owner);
        },
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<StatusNotifierWatch*>(self)->WatcherVanished(); },
        this, nullptr);
}

StatusNotifierWatch::~StatusNotifierWatch()
{
    StopAsking();
    if (nameWatch_ != 0)
        g_bus_unwatch_name(nameWatch_);
}

// A new owner of the name is a new watcher: it starts with no host until it
// says otherwise. Its signals are followed from that owner only.
void StatusNotifierWatch::WatcherAppeared(GDBusConnection* bus, const char* owner)
{
    StopAsking();
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    signalSubscription_ = g_dbus_connection_signal_subscribe(
        bus_, owner, kWatcherInterface, nullptr, kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant*,
           gpointer self) {
            // A host came or went: ask again rather than count hosts.
            const std::string_view name(signal);
            if (name.find("StatusNotifierHost") == 0)
                static_cast<StatusNotifierWatch*>(self)->AskWhetherHostRegistered();
        },
        this, nullptr);
    AskWhetherHostRegistered();
}

void StatusNotifierWatch::WatcherVanished()
{
    StopAsking();
    SetHostRegistered(false);
}

void StatusNotifierWatch::AskWhetherHostRegistered()
{
    if (!bus_)
        return;
    if (pendingQuestion_) {
        g_cancellable_cancel(pendingQuestion_);
        g_object_unref(pendingQuestion_);
    }
    pendingQuestion_ = g_cancellable_new();
    g_dbus_connection_call(
        bus_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, kHostRegisteredProperty), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs, pendingQuestion_,
        [](GObject* bus, GAsyncResult* result, gpointer self) {
            // Called also for a cancelled question, whose watch may be
            // gone: the watch is touched only for a question that stands.
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_clear_error(&error);
            if (!cancelled)
                static_cast<StatusNotifierWatch*>(self)->Answered(reply);
            if (reply)
                g_variant_unref(reply);
        },
        this);
}

// A watcher that does not answer (no reply) shows no icon.
void StatusNotifierWatch::Answered(GVariant* reply)
{
    bool registered = false;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        registered = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        if (value)
            g_variant_unref(value);
    }
    SetHostRegistered(registered);
}

void StatusNotifierWatch::SetHostRegistered(bool registered)
{
    if (registered == hostRegistered_)
        return;
    hostRegistered_ = registered;
    changed_();
}

void StatusNotifierWatch::StopAsking()
{
    if (pendingQuestion_) {
        g_cancellable_cancel(pendingQuestion_);
        g_object_unref(pendingQuestion_);
        pendingQuestion_ = nullptr;
    }
    if (bus_ && signalSubscription_ != 0)
        g_dbus_connection_signal_unsubscribe(bus_, signalSubscription_);
    signalSubscription_ = 0;
    if (bus_)
        g_object_unref(bus_);
    bus_ = nullptr;
}

} // namespace player
