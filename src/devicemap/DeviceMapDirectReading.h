#pragma once

#include "devicemap/DeviceMapDocument.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ostrel {

// Reads device-map.json straight into its records, without a general JSON tree in between: the
// start-up path. It reads only what it can read exactly as the strict general reader would: a
// well-formed map whose every object lists its keys once, in sorted order (as the map's canonical
// form does). For anything else, a map that fails included, it gives nothing, and the general
// reader decides and words the failure. With `followedByPadding`, the bytes are followed in memory
// by DeviceMapDocument::readingPadding more that may be read, and are parsed where they lie.
std::optional<DeviceMapDocument> readDeviceMapDocumentDirectly(std::span<const uint8_t> bytes,
                                                               bool followedByPadding = false);

} // namespace ostrel
