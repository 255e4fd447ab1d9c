/*
 * Opens addresses, shows items in the file manager and moves them to the Trash through GIO, which
 * is loaded at run time. Each public action first asks gio() for the table of function pointers
 * and returns the reason when there is none. Helpers take that table as a parameter and free what
 * GLib hands them with its own functions. Revealing an item tries a D-Bus call first and falls
 * back to openURI.
 */
#include "platform/DesktopOpener.h"

#include "platform/SharedLibrary.h"

#include <gio/gio.h>

#include <memory>

namespace ostrel {

namespace {

// GIO's calls made here; GLib's and GObject's come with it.
struct Gio {
    // decltype takes only the type of each GLib function from the headers. No call goes to a GLib
    // function by its own name, so a new one needs both a field here and a bind line in gio().
    decltype(&g_free) free = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_clear_error) clearError = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_file_new_for_path) fileNewForPath = nullptr;
    decltype(&g_file_get_uri) fileGetURI = nullptr;
    decltype(&g_file_trash) fileTrash = nullptr;
    decltype(&g_app_info_launch_default_for_uri) launchDefaultForURI = nullptr;
    decltype(&g_dbus_address_get_for_bus_sync) busAddress = nullptr;
    decltype(&g_dbus_connection_new_for_address_sync) connectionForAddress = nullptr;
    decltype(&g_dbus_connection_call_sync) callSync = nullptr;
    decltype(&g_dbus_connection_close_sync) closeSync = nullptr;
    decltype(&g_variant_builder_init) builderInit = nullptr;
    decltype(&g_variant_builder_add) builderAdd = nullptr;
    decltype(&g_variant_new) variantNew = nullptr;
    decltype(&g_variant_unref) variantUnref = nullptr;
};

// Loaded by the first action that hands something to the desktop; null, with why, when the
// library cannot be loaded.
const Gio* gio(std::string& failure)
{
    return loadedOnce<Gio>(failure, [](Gio& api, std::string& why) {
        const auto library = SharedLibrary::open("libgio-2.0.so.0", "libglib2.0-0", why);
        // The single & binds tighter than && and does not short-circuit: once the library is open,
        // every name is looked up even after one has failed. The result is true only if all of
        // them were bound, so no caller gets a table with a gap in it.
        return library && library.bind("g_free", api.free, why) & library.bind("g_error_free", api.errorFree, why) &
                              library.bind("g_clear_error", api.clearError, why) &
                              library.bind("g_object_unref", api.objectUnref, why) &
                              library.bind("g_file_new_for_path", api.fileNewForPath, why) &
                              library.bind("g_file_get_uri", api.fileGetURI, why) &
                              library.bind("g_file_trash", api.fileTrash, why) &
                              library.bind("g_app_info_launch_default_for_uri", api.launchDefaultForURI, why) &
                              library.bind("g_dbus_address_get_for_bus_sync", api.busAddress, why) &
                              library.bind("g_dbus_connection_new_for_address_sync", api.connectionForAddress, why) &
                              library.bind("g_dbus_connection_call_sync", api.callSync, why) &
                              library.bind("g_dbus_connection_close_sync", api.closeSync, why) &
                              library.bind("g_variant_builder_init", api.builderInit, why) &
                              library.bind("g_variant_builder_add", api.builderAdd, why) &
                              library.bind("g_variant_new", api.variantNew, why) &
                              library.bind("g_variant_unref", api.variantUnref, why);
    });
}

// Takes ownership of `error`: the message is copied into the result before the GError is freed, so
// the caller must not touch it afterwards. A null error, or one without a message, gives
// `fallback`.
DesktopOpener::Result failure(const Gio& api, GError* error, const char* fallback)
{
    DesktopOpener::Result result;
    result.error = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr)
        api.errorFree(error);
    return result;
}

std::string uriOf(const Gio& api, const std::filesystem::path& path)
{
    std::unique_ptr<GFile, decltype(api.objectUnref)> file(api.fileNewForPath(path.c_str()), api.objectUnref);
    std::unique_ptr<char, decltype(api.free)> uri(api.fileGetURI(file.get()), api.free);
    return uri ? std::string(uri.get()) : std::string();
}

// The file manager's ShowItems call on a connection of its own: the session bus may have come or
// gone since the last reveal, and nothing else here keeps a connection open.
bool showItems(const Gio& api, const std::string& uri)
{
    GError* error = nullptr;
    std::unique_ptr<char, decltype(api.free)> address(api.busAddress(G_BUS_TYPE_SESSION, nullptr, &error), api.free);
    if (!address) {
        api.clearError(&error);
        return false;
    }
    // The flags make this side the authenticating client and have GIO say Hello to the bus, which
    // must happen before the bus passes on other calls.
    std::unique_ptr<GDBusConnection, decltype(api.objectUnref)> connection(
        api.connectionForAddress(address.get(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                 nullptr, nullptr, &error),
        api.objectUnref);
    if (!connection) {
        api.clearError(&error);
        return false;
    }
    GVariantBuilder uris;
    // A type string is its own GVariantType (what G_VARIANT_TYPE does without checks).
    api.builderInit(&uris, reinterpret_cast<const GVariantType*>("as"));
    // The "as" part of "(ass)" below consumes this builder, and the last "s" is an empty startup
    // ID. The call in turn takes over the floating variant that variantNew returns, so neither is
    // released here.
    api.builderAdd(&uris, "s", uri.c_str());
    // The call waits at most a few seconds: a file manager that hangs must not hold the window.
    GVariant* reply = api.callSync(connection.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                   "org.freedesktop.FileManager1", "ShowItems", api.variantNew("(ass)", &uris, ""),
                                   nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // Closed before the reply is looked at, so both outcomes pass through here. The null error
    // argument leaves `error` as the call set it.
    api.closeSync(connection.get(), nullptr, nullptr);
    if (reply == nullptr) {
        api.clearError(&error);
        return false;
    }
    api.variantUnref(reply);
    return true;
}

} // namespace

DesktopOpener::Result DesktopOpener::openURI(const std::string& uri)
{
    std::string unavailable;
    const auto* api = gio(unavailable);
    if (!api)
        return {false, unavailable};
    GError* error = nullptr;
    if (api->launchDefaultForURI(uri.c_str(), nullptr, &error))
        return {true, {}};
    return failure(*api, error, "no application opens it");
}

DesktopOpener::Result DesktopOpener::revealInFolder(const std::filesystem::path& item)
{
    std::string unavailable;
    const auto* api = gio(unavailable);
    if (!api)
        return {false, unavailable};
    const auto uri = uriOf(*api, item);
    if (uri.empty())
        return {false, "the item has no address"};
    // False covers a missing session bus, a file manager without the service and a reply that did
    // not come in time. These all lead to the fallback below, and their messages are dropped.
    if (showItems(*api, uri))
        return {true, {}};
    std::error_code ec;
    // For "/music/a.wav" the fallback opens "/music", and for "/music" it opens that folder
    // itself. An item that cannot be examined counts as a file, so its parent is opened.
    const bool folder = std::filesystem::is_directory(item, ec);
    return openURI(folder ? uri : uriOf(*api, item.parent_path()));
}

DesktopOpener::Result DesktopOpener::moveToTrash(const std::filesystem::path& item)
{
    std::string unavailable;
    const auto* api = gio(unavailable);
    if (!api)
        return {false, unavailable};
    std::unique_ptr<GFile, decltype(api->objectUnref)> file(api->fileNewForPath(item.c_str()), api->objectUnref);
    GError* error = nullptr;
    // Where the file system has no Trash, GIO reports an error and the item stays in place; there
    // is no fallback to deleting.
    if (api->fileTrash(file.get(), nullptr, &error))
        return {true, {}};
    return failure(*api, error, "the item could not be moved to the Trash");
}

} // namespace ostrel
