/*
 * A file panel that holds at most one open chooser.
 */
#pragma once

#include "editor/presentation/FilePanels.h"

#include <memory>

namespace juce {
class FileChooser;
}

namespace ostrel {

// The toolkit's asynchronous file chooser.
class JuceFilePanels final : public FilePanels {
public:
    JuceFilePanels();
    // Defined in the source file, where FileChooser is complete and can be deleted.
    ~JuceFilePanels() override;
    bool show(Request request, Done done) override;

private:
    std::unique_ptr<juce::FileChooser> active_;
};

} // namespace ostrel
