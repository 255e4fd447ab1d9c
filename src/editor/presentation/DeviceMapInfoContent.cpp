/*
 * Turns a device map's document into the labelled lines of the information sheet in a single pass.
 * Header and reason are filled for every map; without a document the function stops there and the
 * lists stay empty. Counts go through grouped, other values are written as they are.
 */
#include "editor/presentation/DeviceMapInfoContent.h"

#include "devicemap/DeviceMap.h"

#include <fmt/format.h>

namespace ostrel {

std::string DeviceMapInfoContent::grouped(long long count)
{
    auto digits = std::to_string(count < 0 ? -count : count);
    // Working from the right keeps the remaining positions valid: 1234567 gets a comma at 4, then
    // at 1, giving "1,234,567". The sign is added afterwards so that it does not count as a digit.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(size_t(i), ",");
    return count < 0 ? "-" + digits : digits;
}

DeviceMapInfoContent DeviceMapInfoContent::of(const DeviceMap& map)
{
    DeviceMapInfoContent c;
    const auto& document = map.document();
    c.verified = document.has_value();
    c.header = c.verified ? "Device map verified" : "Device map unavailable";
    // Copied before the early return, because the reason matters most when there is no document.
    c.reason = map.status().degradationReason;
    if (!document)
        return c;
    const auto& n = document->counts;
    const auto line = [](std::string label, long long value) { return Line{std::move(label), grouped(value)}; };
    c.coverage = {line("Algorithms", n.algorithms),
                  line("Parameter specifications", n.parameters),
                  line("Soft Row dictionary entries", n.softRowDictionaryEntries),
                  line("Factory presets", n.presets),
                  line("Measured value texts", n.capturedValueTexts),
                  Line{{}, {}, true},
                  line("Offline \xc2\xb7 measured", n.offlineMeasured),
                  line("Offline \xc2\xb7 dedup verified", n.offlineDedupVerified),
                  line("Live/unverified", n.unverified),
                  line("Dependent with live display", n.dependentWithTable + n.dependentWithoutTable),
                  line("Tempo-capable with live display", n.tempoCapable)};
    c.dedup = {line("Checks", n.dedupChecks), line("Matching", n.dedupMatches), line("Different", n.dedupMismatches)};
    const auto& p = document->provenance;
    // The schema version skips grouped, so it never gets a comma. The closing divider sets these
    // lines off from the sources.
    c.provenance = {Line{"Schema", std::to_string(document->schemaVersion)},
                    Line{"Builder", p.builderVersion},
                    Line{"Generated", p.generatedAt},
                    Line{"Load and SHA-256 verification", fmt::format("{:.1f} ms", map.loadDurationMilliseconds())},
                    Line{{}, {}, true}};
    for (const auto& source : p.sources)
        c.sources.push_back({source.role, source.path, source.sha256});
    return c;
}

} // namespace ostrel
