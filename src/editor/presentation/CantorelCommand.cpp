/*
 * Makes payload-free commands, posts commands to the shared center and tells which ones close
 * transient presentations.
 */
#include "editor/presentation/CantorelCommand.h"

#include "editor/presentation/CantorelCommandCenter.h"

namespace ostrel {

std::optional<CantorelCommand> CantorelCommand::plain(Kind kind)
{
    // Relies on zoom being the last kind with a payload; a new payload kind must be declared
    // before it.
    if (static_cast<int>(kind) <= static_cast<int>(Kind::zoom))
        return std::nullopt;
    return CantorelCommand(kind, std::monostate{});
}

void CantorelCommand::post(SessionCommandKey session) const
{
    CantorelCommandCenter::shared().post(session, *this);
}

bool CantorelCommand::dismissesTransientPresentations() const
{
    switch (kind_) {
    case Kind::showSection:
    case Kind::cycleSection:
    case Kind::editMode:
    case Kind::viewMode:
    case Kind::zoom:
    case Kind::quickLibrary:
    case Kind::effectInfo:
    case Kind::toggleCompactAndFullGo: return true;
    default: return false;
    }
}

} // namespace ostrel
