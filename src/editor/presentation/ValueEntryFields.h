#pragma once

#include "editor/catalog/ParameterUnitValueMatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A closed range of whole numbers, both bounds included.
struct IntegerRange {
    int64_t lower = 0;
    int64_t upper = 0;
    friend bool operator==(const IntegerRange&, const IntegerRange&) = default;
};

// Reads a typed whole number: blanks around it ignored, a decimal comma read as a point, the C
// locale's number form ("1e2" too), rounded half away from zero and pulled into the range. Text
// that is not wholly such a finite number gives none; a number outside the range is not refused.
std::optional<int64_t> clampedInteger(std::string_view text, IntegerRange range);

// Plain base-10 text with a leading minus for negatives, no grouping.
std::string decimalText(int64_t value);

// What a value field's box shows and the value text it was last synchronised from. The two differ
// once the user has typed, and a value arriving then leaves the typed text alone.
struct PersistentValueEditingState {
    std::string text;
    std::string sourceText;

    static PersistentValueEditingState showing(const std::string& value) { return {value, value}; }

    bool hasTyped() const { return text != sourceText; }
    // A new value text: it replaces the shown text unless the field has focus and the user typed.
    void synchronise(const std::string& value, bool focused);

    // Return or focus loss of a whole-number field: the number to hand on, if any. The state then
    // shows what the field holds (the committed number, or the current value again).
    std::optional<int64_t> commitInteger(int64_t value, IntegerRange range, bool editable);

    // Return or focus loss of a display-value field. `rejected` is set when typed text matched no
    // measured display string (the caller reports it); the state shows the current value again.
    struct UnitCommit {
        std::optional<ParameterUnitValueMatch> match;
        bool rejected = false;
        friend bool operator==(const UnitCommit&, const UnitCommit&) = default;
    };
    UnitCommit commitUnit(const std::string& value, const std::optional<std::vector<std::string>>& measuredTexts,
                          bool editable);

    friend bool operator==(const PersistentValueEditingState&, const PersistentValueEditingState&) = default;
};

} // namespace ostrel
