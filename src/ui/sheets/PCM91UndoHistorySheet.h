#pragma once

#include "editor/presentation/PCM91UndoHistoryRows.h"
#include "ui/CoalescedRefresh.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;

// The whole undo and redo history as one list, the editor's place in it marked; a click on a
// row asks the session to undo or redo up to it. Follows the session step by step.
class PCM91UndoHistorySheet final : public juce::Component {
public:
    PCM91UndoHistorySheet(std::shared_ptr<EditorSessionView> session, MainQueue& queue, std::function<void()> onDone);
    ~PCM91UndoHistorySheet() override;

    const PCM91UndoHistoryRows& rows() const { return rows_; }
    // The row's button, by position.
    juce::Button* rowButton(int position);
    juce::Button& doneButton() { return done_; }
    juce::String footerText() const { return footer_.getText(); }

    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    class Row;
    void refresh();

    std::shared_ptr<EditorSessionView> session_;
    std::function<void()> onDone_;
    PCM91UndoHistoryRows rows_;
    juce::Label title_;
    juce::Viewport viewport_;
    juce::Component list_;
    std::vector<std::unique_ptr<Row>> rowViews_;
    juce::Label footer_;
    juce::TextButton done_{"Done"};
    CoalescedRefresh refresh_;
};

} // namespace ostrel
