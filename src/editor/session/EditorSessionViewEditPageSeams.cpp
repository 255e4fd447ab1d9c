#include "editor/session/EditorSession.h"

// The ADJUST patch summary, until the session names the destinations of the patches ADJUST
// drives: until then the ADJUST card shows no summary.

namespace ostrel {

std::string adjustPatchSummarySeam(const EditorSession&)
{
    return {};
}

} // namespace ostrel
