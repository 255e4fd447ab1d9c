#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The parameter each Soft Row position, and each name the device map gives a Soft Row entry,
// stands for, as the Soft Row views last resolved it in the catalogue. An answer of no parameter
// is remembered too, so a repaint does not search the catalogue again.
//
// Phases: empty -> answers remembered one lookup at a time -> emptied whenever what a lookup read
// changes (the catalogue, the Soft Row descriptors, the preset's assignments, the edited sound).
//
// Called by the Soft Row views through the session (the lookups), by tests (remember) and by
// whatever changes what a lookup reads (clear); main thread only.
class SoftRowMetadataCache {
public:
    using Answer = std::optional<EditorParameterMetadata>;

    // The remembered answer; null when the position (the name) was not looked up since the last clear.
    const Answer* atPosition(uint8_t position) const;
    const Answer* forName(const std::string& name) const;
    // Remembers an answer and hands it back.
    const Answer& rememberAtPosition(uint8_t position, Answer answer);
    const Answer& rememberForName(const std::string& name, Answer answer);

    // The parameter the device map's Soft Row entry `name` stands for in `catalogue`.
    Answer mappedEntry(const std::string& name, const std::vector<EditorParameterMetadata>& catalogue);
    // The parameter at Soft Row `position` of the edited `effect`, found by the position's label,
    // which `label` gives only when the answer is not remembered; none without an effect, and
    // that answer is not remembered.
    Answer entryAt(uint8_t position, const std::optional<PCMEffect>& effect,
                   const std::function<std::optional<std::string>()>& label,
                   const std::vector<EditorParameterMetadata>& catalogue);

    void clear();
    bool empty() const { return positions_.empty() && names_.empty(); }

private:
    std::map<uint8_t, Answer> positions_;
    std::map<std::string, Answer> names_;
};

} // namespace ostrel
