#pragma once

#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ParameterFade.h"
#include "editor/session/snapshots/SnapshotRecall.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// What the root gives every scalar transition alike (their common `ScalarTransitionEditor`), for
// the editor of one transition, `Interface`; that transition's adapter adds the rest.
template <class Interface> class EditorSessionScalarTransitionEditor : public Interface {
public:
    EditorSessionScalarTransitionEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    ParameterKeySet allowedKeys(const PCMEffect& from, const PCMEffect& to) const override;

protected:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

extern template class EditorSessionScalarTransitionEditor<SnapshotRecall::Editor>;
extern template class EditorSessionScalarTransitionEditor<KnownScalarTransitions::Editor>;
extern template class EditorSessionScalarTransitionEditor<ParameterFade::Editor>;

} // namespace ostrel
