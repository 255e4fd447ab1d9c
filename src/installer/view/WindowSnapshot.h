#pragma once

#include "installer/engine/InstallerModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace ostrel {

// `--snapshot FILE`: the installer window's content drawn into a PNG file, without a window on
// the screen, for pictures of the installer.
struct WindowSnapshot {
    // The content as the window shows it for this model, once it has settled for half a second.
    // Needs JUCE's message thread.
    static juce::Image image(std::shared_ptr<InstallerModel> model);

    // Draws the content for the current user's settings into the PNG file at `path`. Returns the
    // exit status: 0 written, 1 not. Prints nothing.
    static int render(const std::string& path);
};

} // namespace ostrel
