/*
 * Runs a small D-Bus service on a worker thread and collects the URIs passed to its ShowItems
 * method. Construction starts the thread and returns once the service has tried to claim its name,
 * so a test may call it straight away. The worker's main loop handles each call and appends to a
 * list that the test's thread reads through a copy, both under one mutex. Destruction stops the
 * loop, joins the worker and only then takes down a bus created here.
 */
#pragma once

#include <gio/gio.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::testsupport {

// A session bus of the test's own with a file manager on it that writes down what it was asked
// to show. It answers on a thread of its own while the caller waits for the reply. Given a bus's
// address it serves on that bus instead (the caller makes it the session bus): a process that
// starts programs of its own, as a window does, then leaves no bus watcher behind it.
class FakeFileManager {
public:
    FakeFileManager()
    {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
        address_ = g_test_dbus_get_bus_address(bus_);
        start();
    }
    explicit FakeFileManager(std::string address) : address_(std::move(address)) { start(); }
    void start()
    {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        std::promise<void> ready;
        auto registered = ready.get_future();
        thread_ = std::thread([this, &ready] { serve(ready); });
        registered.wait();
    }
    ~FakeFileManager()
    {
        // The quit is posted to the worker's context rather than called from here. If the worker
        // has signalled readiness but not yet entered its loop, the posted source waits and runs
        // as soon as the loop starts; a direct quit at that moment would be lost and the join
        // would hang.
        g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        // Null when the caller supplied the address; that bus is left running.
        if (bus_) {
            g_test_dbus_down(bus_);
            g_object_unref(bus_);
        }
    }
    std::vector<std::string> shown()
    {
        // URIs are stored before the method reply goes out, so a caller that has its reply finds
        // them here.
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    void serve(std::promise<void>& ready)
    {
        // GDBus dispatches an object's method calls in the context that is the thread's default at
        // registration, so this has to precede the registration below.
        g_main_context_push_thread_default(context_);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
            "</method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable table{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer self) {
                GVariantIter* uris = nullptr;
                const gchar* startup = nullptr;
                // The iterator is owned here and must be freed; the "&s" strings are borrowed from
                // the message, so push_back copies each one.
                g_variant_get(parameters, "(as&s)", &uris, &startup);
                const gchar* uri = nullptr;
                auto* manager = static_cast<FakeFileManager*>(self);
                while (g_variant_iter_next(uris, "&s", &uri)) {
                    std::lock_guard lock(manager->mutex_);
                    manager->shown_.push_back(uri);
                }
                g_variant_iter_free(uris);
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node->interfaces[0], &table,
                                          this, nullptr, nullptr);
        // The object is registered before the name is requested, so a client that finds the name
        // also finds the object.
        GVariant* owned = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr);
        if (owned != nullptr)
            g_variant_unref(owned);
        // Calls that arrive between this signal and the loop's start wait in the context's queue.
        ready.set_value();
        g_main_loop_run(loop_);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        g_main_context_pop_thread_default(context_);
    }

    GTestDBus* bus_ = nullptr;
    std::string address_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

} // namespace ostrel::testsupport
