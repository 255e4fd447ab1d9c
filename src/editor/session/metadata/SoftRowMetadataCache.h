#pragma once

#include "editor/catalog/EditorParameterMetadata.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ostrel {

// The parameter each Soft Row position, and each name the device map gives a Soft Row entry,
// stands for, as the Soft Row views last resolved it in the catalogue. An answer of no parameter
// is remembered too, so a repaint does not search the catalogue again.
//
// Phases: empty -> answers remembered one lookup at a time -> emptied whenever what a lookup read
// changes (the catalogue, the Soft Row descriptors, the preset's assignments, the edited sound).
//
// Called by the session's Soft Row lookups (remember) and by whatever changes what they read
// (clear); main thread only.
class SoftRowMetadataCache {
public:
    using Answer = std::optional<EditorParameterMetadata>;

    // The remembered answer; null when the position (the name) was not looked up since the last clear.
    const Answer* atPosition(uint8_t position) const;
    const Answer* forName(const std::string& name) const;
    // Remembers an answer and hands it back.
    const Answer& rememberAtPosition(uint8_t position, Answer answer);
    const Answer& rememberForName(const std::string& name, Answer answer);

    void clear();
    bool empty() const { return positions_.empty() && names_.empty(); }

private:
    std::map<uint8_t, Answer> positions_;
    std::map<std::string, Answer> names_;
};

} // namespace ostrel
