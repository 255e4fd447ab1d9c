#include "platform/DesktopOpener.h"

#include <gio/gio.h>

namespace ostrel {

DesktopOpener::Result DesktopOpener::openURI(const std::string& uri)
{
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return {true, {}};
    Result result;
    result.error = error != nullptr && error->message != nullptr ? error->message : "no application opens it";
    if (error != nullptr)
        g_error_free(error);
    return result;
}

} // namespace ostrel
