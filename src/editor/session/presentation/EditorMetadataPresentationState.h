#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "platform/Published.h"

#include <vector>

namespace ostrel {

// The editable parameters of the edited algorithm, for the views that show metadata. Announces
// only its own changes, never the session's.
class EditorMetadataPresentationState : public ObservableObject {
public:
    Published<std::vector<EditorParameterMetadata>> editorMetadata{this};
};

} // namespace ostrel
