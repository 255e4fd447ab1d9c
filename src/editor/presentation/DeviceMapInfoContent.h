#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class DeviceMap;

// What the device map information sheet shows: whether the map loaded and passed its checks, its
// coverage, its deduplication checks and where it came from. Read-only.
struct DeviceMapInfoContent {
    struct Line {
        std::string label;
        std::string value;
        bool isDivider = false;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Source {
        std::string role;
        std::string path;
        std::string sha256;
        friend bool operator==(const Source&, const Source&) = default;
    };

    bool verified = false;
    std::string header;
    std::optional<std::string> reason;
    // Empty when the map has no document: the three boxes are absent.
    std::vector<Line> coverage;
    std::vector<Line> dedup;
    std::vector<Line> provenance;
    std::vector<Source> sources;

    // `grouped` writes a count with the user's grouping ("1,234").
    static DeviceMapInfoContent of(const DeviceMap& map);
    static std::string grouped(long long count);

    static constexpr const char* dedupNote = "Only directly measured and dedup-verified tables are allowed to supply "
                                             "offline display text. Unverified evidence is never shown offline.";

    friend bool operator==(const DeviceMapInfoContent&, const DeviceMapInfoContent&) = default;
};

} // namespace ostrel
