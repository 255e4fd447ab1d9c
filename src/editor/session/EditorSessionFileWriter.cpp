/*
 * Writes bytes to a file through the environment's own writer when one is set, otherwise through
 * the platform's atomic write.
 */
#include "editor/session/EditorSession.h"

#include "platform/FileIO.h"

// The session's file writer.

namespace ostrel {
namespace fs = std::filesystem;

std::error_code EditorSession::writeFile(const fs::path& file, std::span<const uint8_t> bytes) const
{
    return environment_.fileWriter ? environment_.fileWriter(file, bytes) : writeFileAtomically(file, bytes);
}

} // namespace ostrel
