#pragma once

#include "editor/presentation/PCM91DisplayField.h"
#include "editor/presentation/ValueEntryFields.h"
#include "editor/session/core/SessionCommandKey.h"
#include "platform/Published.h"
#include "platform/UUID.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {


// The text box of a value field: tells its field when it gains focus.
class ValueEntryBox final : public juce::TextEditor {
public:
    using juce::TextEditor::TextEditor;
    std::function<void()> onFocusGained;
    void focusGained(FocusChangeType cause) override;
};

// A whole number inside a closed range: the typed text is read with a decimal point or comma,
// rounded and pulled into the range, and handed on once per accepted commit (Return or leaving
// the box). Unusable text puts the current value back. A value arriving while the user types
// leaves the typed text alone. Main thread only.
class IntegerField final : public juce::Component {
public:
    IntegerField(std::string title, IntegerRange range, bool showsTitle, std::function<void(int64_t)> update);

    void setValue(int64_t value);
    void setRange(IntegerRange range) { range_ = range; }
    void setEditable(bool editable);
    void setTooltip(const juce::String& tooltip) { box_.setTooltip(tooltip); }

    int64_t value() const { return value_; }
    IntegerRange range() const { return range_; }
    const std::string& title() const { return title_; }
    ValueEntryBox& box() { return box_; }
    // The room the label and the widest box take.
    int idealWidth() const;

    void resized() override;

    static constexpr int height = 22;
    static constexpr int minimumBoxWidth = 48;
    static constexpr int maximumBoxWidth = 72;

private:
    void commit();
    void show();

    std::string title_;
    IntegerRange range_;
    bool showsTitle_;
    std::function<void(int64_t)> update_;
    int64_t value_ = 0;
    bool editable_ = true;
    PersistentValueEditingState state_;
    juce::Label label_;
    ValueEntryBox box_;
};

// A parameter's display value as the device shows it. The user types one of the measured display
// strings or a number with an optional unit; the nearest measured string is chosen and its raw
// value handed on. Without measured strings the field is read-only. With a tab stop it takes part
// in its page's Tab order: Tab commits and moves on, Esc puts the value back. Main thread only.
class UnitValueField final : public juce::Component {
public:
    UnitValueField(std::string title, bool showsTitle, std::function<void()> onReject,
                   std::function<void(const ParameterUnitValueMatch&)> update);
    ~UnitValueField() override;

    // Stored without the blanks and line breaks around it.
    void setValue(const std::string& value);
    void setMeasuredTexts(std::optional<std::vector<std::string>> texts);
    void setEditable(bool editable);
    void setStale(bool stale);
    void setTabStop(std::optional<PCM91DisplayFieldID> tabStop);

    const std::string& value() const { return value_; }
    bool isFieldEditable() const { return editable_ && measuredTexts_.has_value(); }
    bool isStale() const { return stale_; }
    ValueEntryBox& box() { return box_; }
    int idealWidth() const;

    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    static constexpr int height = 22;
    static constexpr int minimumBoxWidth = 72;
    static constexpr int maximumBoxWidth = 120;
    static constexpr const char* editableHelp = "Display value as measured on the VOR 91. Enter an exact measured "
                                                "display string or a number with an optional matching unit.";
    static constexpr const char* readOnlyHelp = "Display value as measured on the VOR 91. Units for this parameter "
                                                "are read from the device; this field is read-only.";

private:
    void focusGained();
    void focusLost();
    void commit();
    void cancel();
    void show();
    void takePendingFocus();
    void applyLook();

    std::string title_;
    bool showsTitle_;
    std::function<void()> onReject_;
    std::function<void(const ParameterUnitValueMatch&)> update_;
    std::string value_;
    std::optional<std::vector<std::string>> measuredTexts_;
    bool editable_ = true;
    bool stale_ = false;
    std::optional<PCM91DisplayFieldID> tabStop_;
    PersistentValueEditingState state_;
    std::optional<UUID> tabNavigationToken_;
    SessionCommandKey navigationAddressee_; // whose window's navigator the edit began in
    Subscription focusRequests_;
    juce::Label label_;
    ValueEntryBox box_;
};

} // namespace ostrel
