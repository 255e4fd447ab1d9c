/*
 * Builds the errors of an install, each a Kind paired with the sentence the user will read.
 * Callers tell cases apart by kind() and show what() unchanged, so the wording here is final. The
 * three permission errors go through failed(), so they carry Kind::failed and differ from one
 * another in text alone.
 */
#include "installer/engine/InstallError.h"

#include <fmt/format.h>

namespace ostrel {

InstallError InstallError::missingPayload(std::string_view name)
{
    return {Kind::missingPayload, fmt::format("The installer is incomplete: {} is missing.", name)};
}

// The message is taken by value and moved on, so a caller's temporary is not copied.
InstallError InstallError::failed(std::string message)
{
    return {Kind::failed, std::move(message)};
}

InstallError InstallError::appRunning()
{
    return {Kind::appRunning, "Ostrel 91 is running. Quit it, then install again."};
}

InstallError InstallError::unavailable(std::string_view bundleName)
{
    return {Kind::unavailable, fmt::format("{} is not available on Linux.", bundleName)};
}

InstallError InstallError::cannotWriteInto(std::string_view bundleName, const std::filesystem::path& folder)
{
    // fmt/format.h has no formatter for filesystem paths, hence the string().
    return failed(fmt::format("You have no permission to install {} in {}. Choose a folder of your own, or install "
                              "as a user who may write there.",
                              bundleName, folder.string()));
}

InstallError InstallError::cannotReplace(const std::filesystem::path& item)
{
    return failed(fmt::format("You have no permission to replace {}. Choose another folder, or install as the user "
                              "who owns it.",
                              item.string()));
}

InstallError InstallError::cannotRemoveOlderCopy(const std::filesystem::path& item)
{
    return failed(fmt::format("You have no permission to remove the older copy {}. Keep the older copies, or "
                              "remove it as the user who owns it.",
                              item.string()));
}

} // namespace ostrel
