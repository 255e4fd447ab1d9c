#pragma once

#include <filesystem>
#include <string>

namespace ostrel {

// Hands an address or a file to the desktop through GIO. Addresses and paths go on as one
// argument or one D-Bus string: they never become part of a shell command, whatever characters a
// feed or a file name put in them.
struct DesktopOpener {
    struct Result {
        bool opened = false;
        std::string error; // GIO's own words when nothing could be done, or why GIO is missing
    };
    // Opens the address with the application the desktop opens it with (the browser for https).
    static Result openURI(const std::string& uri);
    // Shows the item selected in the file manager (its FileManager1 service on the session bus);
    // without one, opens the folder itself, or the folder that holds a file.
    static Result revealInFolder(const std::filesystem::path& item);
    // Moves the item to the user's Trash, where it can be restored from; it is not deleted.
    static Result moveToTrash(const std::filesystem::path& item);
};

} // namespace ostrel
