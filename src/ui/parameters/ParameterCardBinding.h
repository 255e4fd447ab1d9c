#pragma once

#include "ui/parameters/ExpertParameterCardView.h"

namespace ostrel {

// A parameter card bound to the session: what its edits and slider gestures do, and what it shows
// now. The page that holds the card adds the editing, hovering and revert actions of its own.
ExpertParameterCardView::Actions parameterCardSessionActions(EditorSessionView& session, const PCMParameterKey& key);
ExpertParameterCardView::Inputs parameterCardInputs(EditorSessionView& session, const EditorParameterMetadata& metadata,
                                                    std::optional<ExpertExactComponent> editingComponent);

} // namespace ostrel
