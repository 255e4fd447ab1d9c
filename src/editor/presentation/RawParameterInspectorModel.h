#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/presentation/ExpertParameterCardState.h"
#include "protocol/PCMEffect.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The service page of stored values: every Type 1 and Type 2 value of the edited effect, twelve
// to a page. A value is editable only once the device's own Parameter Specification (0x16) has
// described it as active. Main thread only.
class RawParameterInspectorModel {
public:
    static constexpr int pageSize = 12;

    struct EditorID {
        int group = 1;
        int index = 0;
        ExpertExactComponent component = ExpertExactComponent::absolute;
        friend bool operator==(const EditorID&, const EditorID&) = default;
    };

    // One card: the offset, the value as stored and the device's description of it.
    struct Card {
        int group = 1;
        int index = 0;
        PCMParameterValue value; // Type 2 values as plain 16-bit values
        std::optional<EditorParameterMetadata> metadata;
        std::optional<ExpertExactComponent> editingComponent;
        // Offline no specification can come: the card says when one will instead of waiting.
        bool offline = false;
        static constexpr const char* offlineStatus =
            "Offline: the VOR 91 describes this parameter when it is connected; read-only";

        std::string title() const; // "Type 1 · 7"
        bool isEditable() const { return metadata && metadata->isActive(); }
        bool showsTempoSwitch() const;
        // "Waiting for parameter specification (0x16); read-only", "Inactive according to …", or none.
        std::optional<std::string> statusText() const;
        int64_t maximum() const { return metadata ? metadata->maximumValue : 0; }
        friend bool operator==(const Card&, const Card&) = default;
    };

    int group() const { return group_; }
    int page() const { return page_; }
    const std::optional<EditorID>& activeEditor() const { return activeEditor_; }

    void setGroup(int group);
    void setPage(int page);
    // The number of values of the group changed (an effect came or went).
    void valueCountChanged(int count);

    static int valueCount(const std::optional<PCMEffect>& effect, int group);
    static int pageCount(int count) { return std::max((count + pageSize - 1) / pageSize, 1); }
    int currentPage(int count) const { return std::min(pageCount(count) - 1, std::max(page_, 0)); }
    void previousPage(int count) { setPage(std::max(currentPage(count) - 1, 0)); }
    void nextPage(int count) { setPage(std::min(currentPage(count) + 1, pageCount(count) - 1)); }
    // "No values", else "13–24 of 86".
    std::string rangeText(int count) const;
    // Item i of the page menu: "13–24".
    static std::string pageItemText(int page, int count);

    // The cards of the current page, with the metadata the device itself gave.
    std::vector<Card> cards(const std::optional<PCMEffect>& effect,
                            const std::vector<EditorParameterMetadata>& editorMetadata) const;

    void beginEditing(int index, ExpertExactComponent component);
    void endEditing(int index, ExpertExactComponent component);

    static constexpr const char* note =
        "Service view — exact stored values. Editing uses the authoritative 0x16 range.";
    static constexpr const char* type1Segment = "Type 1 · patchable";
    static constexpr const char* type2Segment = "Type 2 · non-patchable";

private:
    int group_ = 1;
    int page_ = 0;
    int lastCount_ = -1;
    std::optional<EditorID> activeEditor_;
};

} // namespace ostrel
