/*
 * Shows one asynchronous file chooser at a time and answers with the chosen path, or with nothing
 * when the user cancels.
 */
#include "ui/sheets/JuceFilePanels.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

JuceFilePanels::JuceFilePanels() = default;
JuceFilePanels::~JuceFilePanels() = default;

bool JuceFilePanels::show(Request request, Done done)
{
    // A second request while a chooser is open is refused, and its handler is never called.
    if (active_)
        return false;
    const auto start = juce::File(juce::String::fromUTF8(request.start.string().c_str()));
    active_ = std::make_unique<juce::FileChooser>(juce::String::fromUTF8(request.title.c_str()), start,
                                                  juce::String::fromUTF8(request.patterns.c_str()), false);
    int flags = request.save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode;
    flags |= juce::FileBrowserComponent::canSelectFiles;
    active_->launchAsync(flags, [this, done = std::move(done)](const juce::FileChooser& chooser) {
        const auto chosen = chooser.getResult();
        // The slot is free before the answer runs: the answer may open the next panel.
        auto finished = std::move(active_);
        if (chosen == juce::File())
            done(std::nullopt);
        else
            done(std::filesystem::path(chosen.getFullPathName().toStdString()));
        // The chooser is still running this callback, so its destruction waits for a later
        // message. The shared pointer makes the lambda copyable, as std::function requires.
        juce::MessageManager::callAsync([gone = std::shared_ptr<juce::FileChooser>(std::move(finished))] {});
    });
    return true;
}

} // namespace ostrel
