#include "editor/session/EditorSession.h"

// Metadata discovery's two entries in their least form. The live pass they open (verbose-mode
// suspension, the reply-quarantine gate, the pre-metadata display lane, then 0x24, 0x12, 0x1C,
// 0x16 and 0x17) is built; it is not yet entered, because Random Parameters and the tests that
// publish a catalogue by hand still rely on a refresh that completes at once and a rebuild that
// keeps what was published. The metadata discovery concern replaces both.

namespace ostrel {

void EditorSession::refreshParameterMetadata(std::function<void(bool liveMetadata)> completion)
{
    rebuildEditorMetadata();
    if (completion)
        completion(!metadata.parameterSpecifications.empty());
}

void EditorSession::rebuildEditorMetadata()
{
    // The catalogue is published by whoever learned it; the rebuild from the device map and the
    // device's specifications comes with the metadata discovery concern.
}

} // namespace ostrel
