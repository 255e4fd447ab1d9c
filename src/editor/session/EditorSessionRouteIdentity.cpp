#include "editor/session/EditorSession.h"

namespace ostrel {

// Whether a change of endpoints moves the same MD-BT01 between its direct Bluetooth link and its
// system ports: the proof it gave on one side still holds on the other.
bool EditorSession::isMDBT01Handoff(CreativeProductProofRouteClass from, CreativeProductProofRouteClass to,
                                    bool sourceChanged, bool destinationChanged)
{
    using Class = CreativeProductProofRouteClass;
    const bool one = sourceChanged != destinationChanged;
    const bool both = sourceChanged && destinationChanged;
    switch (from) {
    case Class::directMDBT01: return (to == Class::mixedMDBT01 && one) || (to == Class::coreMIDIMDBT01 && both);
    case Class::mixedMDBT01: return (to == Class::directMDBT01 || to == Class::coreMIDIMDBT01) && one;
    case Class::coreMIDIMDBT01: return (to == Class::directMDBT01 && both) || (to == Class::mixedMDBT01 && one);
    case Class::other: return false;
    }
    return false;
}

bool EditorSession::selectionIsPCM91(const ProductQualifiedExternalSelection& selection) const
{
    return selection.product == PCMProductID::pcm91 || isLivePCM91Proven();
}

} // namespace ostrel
