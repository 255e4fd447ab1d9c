#pragma once

#include "editor/presentation/PendingDumpImport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// The choice among the dumps of an imported file. The first row starts selected; the open button
// names what opening the chosen dump does. Nothing is sent to the device.
class DumpImportSelectionSheet final : public juce::Component, private juce::ListBoxModel {
public:
    DumpImportSelectionSheet(PendingDumpImport pending, std::function<void(const PCMImportedDump&)> onOpen,
                             std::function<void()> dismiss);
    ~DumpImportSelectionSheet() override;

    const PendingDumpImport& pending() const { return pending_; }
    int selectedIndex() const { return selected_; }
    void select(int index);
    juce::Button& openButton() { return open_; }
    juce::Button& cancelButton() { return cancel_; }
    juce::String countText() const { return count_.getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void update();

    PendingDumpImport pending_;
    std::function<void(const PCMImportedDump&)> onOpen_;
    std::function<void()> dismiss_;
    int selected_ = 0;
    juce::Label title_;
    juce::Label filename_;
    juce::Label note_;
    juce::ListBox list_;
    juce::Label count_;
    juce::TextButton cancel_{"Cancel"};
    juce::TextButton open_;
};

} // namespace ostrel
