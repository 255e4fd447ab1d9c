#pragma once

#include "editor/presentation/PCM91ConnectionBarState.h"
#include "ui/CoalescedRefresh.h"
#include "ui/device/PCM91ConnectionReadStateDot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

class EditorSessionView;

// A compact window has no connection bar: its title row carries the bar's dot and the one word of
// its Online/Offline button, in the bar's colours, so that an offline session or a MIDI system
// that could not be opened never looks ready. It only shows; going online or offline stays with
// File ▸ Work Offline. Main thread only.
class PCM91CompactConnectionState final : public juce::Component {
public:
    PCM91CompactConnectionState(std::shared_ptr<EditorSessionView> session, MainQueue& queue);

    PCM91ConnectionReadStateDot& dot() { return dot_; }
    juce::Label& word() { return word_; }
    int preferredWidth() const;
    void resized() override;

private:
    void refresh();

    std::shared_ptr<EditorSessionView> session_;
    PCM91ConnectionBarState state_;
    PCM91ConnectionReadStateDot dot_;
    juce::Label word_;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
