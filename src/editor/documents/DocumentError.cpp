/*
 * Builds the errors of document reading and writing, each with a kind, a detail for the log and a
 * text for the user. The factories all go through one constructor, which falls back on a standard
 * sentence for the kind when the description is empty.
 */
#include "editor/documents/DocumentError.h"
#include "platform/JsonNesting.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

std::string standardDescription(DocumentError::Kind kind)
{
    switch (kind) {
    case DocumentError::Kind::jsonReader: return "The data couldn’t be read because it isn’t in the correct format.";
    case DocumentError::Kind::jsonWriter: return "The data couldn’t be written because it isn’t in the correct format.";
    case DocumentError::Kind::fileReadUnknown: return "The file couldn’t be opened.";
    case DocumentError::Kind::fileReadCorrupt: return "The file couldn’t be opened because it isn’t in the correct format.";
    case DocumentError::Kind::fileWrite: return "The file couldn’t be saved.";
    case DocumentError::Kind::fileNoSuchFile: return "The file doesn’t exist.";
    }
    // Each enumerator returns above, so this is reached only by a value outside the enumeration.
    // Leaving out a default label lets compilers warn when a new kind has no text.
    return "The file couldn’t be opened.";
}

} // namespace

DocumentError::DocumentError(Kind kind, std::string detail, std::string description)
    : kind_(kind), detail_(std::move(detail)),
      description_(description.empty() ? standardDescription(kind) : std::move(description))
{
}

DocumentError DocumentError::jsonReader(std::string detail)
{
    return DocumentError(Kind::jsonReader, std::move(detail));
}

DocumentError DocumentError::nestedTooDeep()
{
    // The same text serves as detail and description, so the user reads the limit instead of the
    // general format sentence.
    const std::string text = "The data nests deeper than " + std::to_string(maximumJsonNesting) + " levels.";
    return DocumentError(Kind::jsonReader, text, text);
}

DocumentError DocumentError::jsonWriter(std::string detail)
{
    return DocumentError(Kind::jsonWriter, std::move(detail));
}

DocumentError DocumentError::fileReadUnknown()
{
    return DocumentError(Kind::fileReadUnknown);
}

DocumentError DocumentError::fileReadCorrupt(std::string description)
{
    return DocumentError(Kind::fileReadCorrupt, {}, std::move(description));
}

DocumentError DocumentError::fileNoSuchFile(std::string description)
{
    return DocumentError(Kind::fileNoSuchFile, {}, std::move(description));
}

DocumentError DocumentError::fileWrite(const std::string& fileName, std::error_code error)
{
    DocumentError e(Kind::fileWrite, error.message(),
                    fmt::format("The file “{}” couldn’t be saved: {}.", fileName, error.message()));
    // The constructor takes no error code, so it is added afterwards; errors from the other
    // factories keep a default code, which tests false.
    e.systemError_ = error;
    return e;
}

} // namespace ostrel
