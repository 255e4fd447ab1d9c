#include "editor/presentation/MiddleTruncation.h"

#include "platform/Utf8.h"

namespace ostrel {

std::string middleTruncated(std::string_view text, double width, const TextWidth& measure)
{
    const std::string whole(text);
    if (measure(whole) <= width)
        return whole;
    const auto scalars = decodeUtf8(text);
    const std::u32string ellipsis = U"…";
    // Fewest characters dropped first: keep as much as fits, the start one longer than the end.
    for (size_t keep = scalars.size(); keep-- > 0;) {
        const size_t head = (keep + 1) / 2, tail = keep - head;
        const auto candidate = encodeUtf8(scalars.substr(0, head) + ellipsis + scalars.substr(scalars.size() - tail));
        if (measure(candidate) <= width)
            return candidate;
    }
    return encodeUtf8(ellipsis);
}

} // namespace ostrel
