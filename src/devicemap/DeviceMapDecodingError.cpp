/*
 * Keeps the path as segments, innermost first, and rewords the message after each one is added, so
 * that what() only hands out a finished string.
 */
#include "devicemap/DeviceMapDecodingError.h"

#include <fmt/format.h>

namespace ostrel {

DeviceMapDecodingError::DeviceMapDecodingError(std::string reason) : reason_(std::move(reason))
{
    rebuildMessage();
}

std::string DeviceMapDecodingError::path() const
{
    std::string path = "$";
    for (auto it = reversedPath_.rbegin(); it != reversedPath_.rend(); ++it)
        path += *it;
    return path;
}

void DeviceMapDecodingError::prependKey(std::string_view key)
{
    reversedPath_.push_back(fmt::format(".{}", key));
    rebuildMessage();
}

// Callers add segments from the inside out: prependIndex(3), then prependKey("algorithms"), gives
// $.algorithms[3].
void DeviceMapDecodingError::prependIndex(size_t index)
{
    reversedPath_.push_back(fmt::format("[{}]", index));
    rebuildMessage();
}

void DeviceMapDecodingError::rebuildMessage()
{
    message_ = fmt::format("The value at {} cannot be read: {}", path(), reason_);
}

} // namespace ostrel
