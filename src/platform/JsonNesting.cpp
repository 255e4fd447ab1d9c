/*
 * Tracks bracket depth in one pass over the raw text, without recursion, and stops at the first
 * bracket beyond the limit.
 */
#include "platform/JsonNesting.h"

namespace ostrel {

bool jsonNestsDeeperThan(std::string_view text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash shields just one character, so \" stays inside the string while \\" ends
            // it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            // A stray closing bracket must not wrap the unsigned depth round.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace ostrel
