/*
 * Creates the Creative row's four cooperating objects in one heap-allocated struct and hands out
 * references to them, which stay valid until the Creative is destroyed.
 */
#include "editor/session/creative/Creative.h"

#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"

#include <utility>

namespace ostrel {

// Built in this order; the later classes keep a reference to the actions.
struct Creative::Members {
    // `actions` receives references to `startup` and `randomParameters` before those are
    // constructed. That works because its constructor only binds them; calling either one there
    // would use an object that does not exist yet.
    Members(SessionContext& context, DeviceLink& link, CreativeHost& host, ObservableObject& owner, MainQueue& queue,
            DeviceRequestLane::Send send)
        : actions(context, link, host, owner, startup, randomParameters), startup(context, link, host, actions),
          randomParameters(context, link, host, actions),
          productProbe(context, link, host, actions, queue, std::move(send))
    {
    }

    CreativeActions actions;
    CreativeStartup startup;
    RandomParameters randomParameters;
    CreativeProductProbe productProbe;
};

Creative::Creative(SessionContext& context, DeviceLink& link, CreativeHost& host, ObservableObject& owner,
                   MainQueue& queue, DeviceRequestLane::Send send)
    : members_(std::make_unique<Members>(context, link, host, owner, queue, std::move(send)))
{
}

// Defaulted here, where Members is a complete type, as the unique_ptr needs to delete it.
Creative::~Creative() = default;

CreativeActions& Creative::actions()
{
    return members_->actions;
}
CreativeStartup& Creative::startup()
{
    return members_->startup;
}
RandomParameters& Creative::randomParameters()
{
    return members_->randomParameters;
}
CreativeProductProbe& Creative::productProbe()
{
    return members_->productProbe;
}

} // namespace ostrel
