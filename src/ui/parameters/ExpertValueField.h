#pragma once

#include "editor/presentation/PCM91DisplayField.h"
#include "editor/presentation/ValueEntryFields.h"
#include "editor/session/core/SessionCommandKey.h"
#include "platform/UUID.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace ostrel {


// A value in a compact box that opens an inline editor in its place when clicked. Nothing is
// written while the user types: the owner's commit runs once, on Return, on leaving the field, or
// when Tab moves on; Esc puts the shown value back. The owner decides whether the editor is open
// (one per page), so the box asks to begin and tells when editing ended. Main thread only.
class ExpertValueField final : public juce::Component, public juce::SettableTooltipClient {
public:
    // The typed text to the text shown after a successful commit, or none when it is rejected.
    using Commit = std::function<std::optional<std::string>(const std::string& typed)>;

    explicit ExpertValueField(std::string title, bool showsTitle = false);
    ~ExpertValueField() override;

    // A whole-number field: the typed text read, rounded and clamped into `range`, then handed on.
    static Commit integerCommit(std::function<bool()> editable, IntegerRange range,
                                std::function<void(int64_t)> update);

    void setDisplayValue(const std::string& value);
    void setEditable(bool editable);
    void setStale(bool stale);
    void setTabStop(std::optional<PCM91DisplayFieldID> tabStop) { tabStop_ = std::move(tabStop); }
    // The owner's word that this field's editor is open (or no longer is).
    void setEditing(bool editing);

    std::function<void()> onBeginEditing;
    std::function<void()> onEndEditing;
    Commit commit;

    const std::string& displayValue() const { return value_; }
    bool isEditable() const { return editable_; }
    bool isStale() const { return stale_; }
    bool isEditorOpen() const { return editor_ != nullptr; }
    juce::TextEditor* editor() { return editor_.get(); }
    const std::string& title() const { return title_; }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr int height = 22;
    static constexpr int minimumBoxWidth = 54;
    static constexpr int maximumBoxWidth = 112;

private:
    void openEditor();
    void closeEditor();
    void finish();
    void cancel();
    juce::Rectangle<int> boxBounds() const;

    std::string title_;
    bool showsTitle_;
    std::string value_;
    bool editable_ = false;
    bool stale_ = false;
    bool editing_ = false;
    std::optional<PCM91DisplayFieldID> tabStop_;

    std::unique_ptr<juce::TextEditor> editor_;
    std::string originalText_;
    bool hasCommitted_ = false;
    bool closing_ = false;
    std::optional<UUID> navigationToken_;
    SessionCommandKey navigationAddressee_; // whose window's navigator the edit began in
};

} // namespace ostrel
