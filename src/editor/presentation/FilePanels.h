#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The window's open and save panels. One at a time: a second request while a panel is open is
// ignored. The panel answers on the main thread with the chosen file, or none when cancelled.
class FilePanels {
public:
    struct Request {
        bool save = false;
        std::string title;
        // The folder to start in; for a save, with the proposed file name.
        std::filesystem::path start;
        std::string patterns; // "*.syx;*.mid"; empty: any file
    };
    using Done = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~FilePanels() = default;
    // False when another panel is still open; `done` is then never called.
    virtual bool show(Request request, Done done) = 0;
};

} // namespace ostrel
