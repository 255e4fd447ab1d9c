/*
 * Builds the two identity objects, which refer to each other, behind one pointer and hands out
 * references to them.
 */
#include "editor/session/identity/Identity.h"

#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/SoundIdentity.h"

namespace ostrel {

struct Identity::Members {
    // soundIdentity receives a reference to factoryOrigin before that member is built. This holds
    // because its constructor only stores the reference; using it there would reach an unbuilt
    // object.
    Members(SessionContext& context, DeviceLink& link, IdentityHost& host, ObservableObject& owner)
        : soundIdentity(context, link, host, factoryOrigin, owner), factoryOrigin(context, soundIdentity, owner)
    {
    }

    SoundIdentity soundIdentity;
    FactoryOrigin factoryOrigin;
};

Identity::Identity(SessionContext& context, DeviceLink& link, IdentityHost& host, ObservableObject& owner)
    : members_(std::make_unique<Members>(context, link, host, owner))
{
}

// Defined here because unique_ptr needs the complete Members type to delete it.
Identity::~Identity() = default;

SoundIdentity& Identity::soundIdentity()
{
    return members_->soundIdentity;
}

const SoundIdentity& Identity::soundIdentity() const
{
    return members_->soundIdentity;
}

FactoryOrigin& Identity::factoryOrigin()
{
    return members_->factoryOrigin;
}

const FactoryOrigin& Identity::factoryOrigin() const
{
    return members_->factoryOrigin;
}

} // namespace ostrel
