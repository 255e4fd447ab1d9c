/*
 * Defines the allowed-keys answer that the scalar transition adapters share, taken from the
 * metadata catalog, and instantiates the template for three interfaces. The header declares the
 * same three extern, so another interface needs its line here or its adapter will not link.
 */
#include "editor/session/wiring/EditorSessionScalarTransitionEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include <algorithm>
#include <utility>

namespace ostrel {

template <class Interface>
ParameterKeySet EditorSessionScalarTransitionEditor<Interface>::allowedKeys(const PCMEffect& from,
                                                                            const PCMEffect& to) const
{
    return parts_.metadata.catalog().transitionAllowedKeys(from, to);
}

template class EditorSessionScalarTransitionEditor<SnapshotRecall::Editor>;
template class EditorSessionScalarTransitionEditor<KnownScalarTransitions::Editor>;
template class EditorSessionScalarTransitionEditor<ParameterFade::Editor>;

} // namespace ostrel
