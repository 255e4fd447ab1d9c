#pragma once

#include "editor/presentation/PCM91DisplayField.h"
#include "editor/presentation/SoftRowSlot.h"
#include "editor/session/presentation/SoftRowCatalogState.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;

// What the Go page shows besides its cards: the slot list, the counts, the line that says where
// the Soft Row came from and the state of the catalogue read, and which card each slot gets.
struct SimpleSoftRowModel {
    enum class Colour { orange, cyan };
    struct Line {
        std::string text;
        std::string symbol;
        Colour colour = Colour::orange;
        friend bool operator==(const Line&, const Line&) = default;
    };
    enum class CardKind { unresolved, customControl, parameter, groupedParameter, groupShortcut };
    struct Card {
        CardKind kind = CardKind::groupShortcut;
        std::vector<EditorParameterMetadata> parameters; // the cell's, or the one from the metadata
        int customIndex = -1;
        friend bool operator==(const Card&, const Card&) = default;
    };

    // The device map's record of the loaded factory preset, else what the session learned.
    static std::vector<SoftRowSlot> slots(EditorSessionView& session);
    // "N assigned · N direct · N groups", and " · N unverified" when there are any.
    static std::string countsLine(int total, int direct, int groups, int unverified);
    // Where the Soft Rows and their ranges come from; an offline sound names the device map only
    // when the map describes it.
    static std::optional<Line> sourceLine(bool hasFactoryRecord, bool offlineSound, bool mapDescribesSound,
                                          bool hasFactoryBase);
    static Line catalogueLine(const SoftRowCatalogState& state);
    static Card card(EditorSessionView& session, const SoftRowSlot& slot,
                     const std::optional<PCMMatrixLayout>& layout);
    // The value fields Tab and Shift-Tab move between, in slot order: the parameter a slot's card
    // edits (the first of a matrix cell), where the device described it, it is active, has a
    // display-value table and is not tempo-linked now. Custom Controls take their own entry.
    static std::vector<PCM91DisplayField> navigationFields(EditorSessionView& session,
                                                           const std::vector<SoftRowSlot>& slots,
                                                           const std::optional<PCMMatrixLayout>& layout);
    // The metadata that stands for a slot without a matrix cell.
    static std::optional<EditorParameterMetadata> slotMetadata(EditorSessionView& session, const SoftRowSlot& slot);

    static std::string entryHeader(const SoftRowSlot& slot);
    static std::string unresolvedHeader(const SoftRowSlot& slot, bool showsPresentationDetails);
    static std::string unresolvedExplanation(const SoftRowSlot& slot);
};

} // namespace ostrel
