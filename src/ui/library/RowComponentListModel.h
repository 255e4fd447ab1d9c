#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

// A list whose lines are components of one kind, each reused and told which line it shows; the
// list box owns them. `Row` has show(int line).
template <typename Row> class RowComponentListModel final : public juce::ListBoxModel {
public:
    RowComponentListModel(std::function<int()> count, std::function<std::unique_ptr<Row>()> make,
                          std::function<void()> onReturn = {})
        : count_(std::move(count)), make_(std::move(make)), onReturn_(std::move(onReturn))
    {
    }

    int getNumRows() override { return count_(); }
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow(int line, bool, juce::Component* existing) override
    {
        std::unique_ptr<juce::Component> owned(existing);
        if (line < 0 || line >= getNumRows())
            return nullptr;
        auto* row = dynamic_cast<Row*>(owned.get());
        if (!row) {
            owned = make_();
            row = static_cast<Row*>(owned.get());
        }
        row->show(line);
        return owned.release();
    }
    void returnKeyPressed(int) override
    {
        if (onReturn_)
            onReturn_();
    }

private:
    std::function<int()> count_;
    std::function<std::unique_ptr<Row>()> make_;
    std::function<void()> onReturn_;
};

} // namespace ostrel
