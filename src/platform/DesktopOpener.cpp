#include "platform/DesktopOpener.h"

#include <gio/gio.h>

#include <memory>

namespace ostrel {

namespace {

DesktopOpener::Result failure(GError* error, const char* fallback)
{
    DesktopOpener::Result result;
    result.error = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr)
        g_error_free(error);
    return result;
}

std::string uriOf(const std::filesystem::path& path)
{
    std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()), g_object_unref);
    std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file.get()), g_free);
    return uri ? std::string(uri.get()) : std::string();
}

// The file manager's ShowItems call on a connection of its own: the session bus may have come or
// gone since the last reveal, and nothing else here keeps a connection open.
bool showItems(const std::string& uri)
{
    GError* error = nullptr;
    std::unique_ptr<char, decltype(&g_free)> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error),
                                                     g_free);
    if (!address) {
        g_clear_error(&error);
        return false;
    }
    std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> connection(
        g_dbus_connection_new_for_address_sync(address.get(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error),
        g_object_unref);
    if (!connection) {
        g_clear_error(&error);
        return false;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    // The call waits at most a few seconds: a file manager that hangs must not hold the window.
    GVariant* reply = g_dbus_connection_call_sync(connection.get(), "org.freedesktop.FileManager1",
                                                  "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                                                  "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    if (reply == nullptr) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

} // namespace

DesktopOpener::Result DesktopOpener::openURI(const std::string& uri)
{
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return {true, {}};
    return failure(error, "no application opens it");
}

DesktopOpener::Result DesktopOpener::revealInFolder(const std::filesystem::path& item)
{
    const auto uri = uriOf(item);
    if (uri.empty())
        return {false, "the item has no address"};
    if (showItems(uri))
        return {true, {}};
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(item, ec);
    return openURI(folder ? uri : uriOf(item.parent_path()));
}

DesktopOpener::Result DesktopOpener::moveToTrash(const std::filesystem::path& item)
{
    std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(item.c_str()), g_object_unref);
    GError* error = nullptr;
    if (g_file_trash(file.get(), nullptr, &error))
        return {true, {}};
    return failure(error, "the item could not be moved to the Trash");
}

} // namespace ostrel
