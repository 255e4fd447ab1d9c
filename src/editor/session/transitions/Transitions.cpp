/*
 * Builds the four parts of the paced sending as one block and hands out references to them.
 * Callers share the same instances, and the references stay valid as long as this object lives.
 */
#include "editor/session/transitions/Transitions.h"

#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/PacedScalarSend.h"
#include "editor/session/transitions/ParameterFade.h"
#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

// Members are initialised in the order they are declared, and each takes references to those above
// it. Keep that order when adding one: destruction runs in reverse, so `parameterFade` goes first,
// while everything it refers to still exists.
struct Transitions::Members {
    Members(SessionContext& context, DeviceLink& link, TransitionsHost& host)
        : scalarFades(context, host), pacedScalarSend(context, host, scalarFades),
          knownScalarTransitions(context, link, host, scalarFades, pacedScalarSend),
          parameterFade(context, link, host, scalarFades, pacedScalarSend, knownScalarTransitions)
    {
    }

    ScalarFades scalarFades;
    PacedScalarSend pacedScalarSend;
    // The fade hands values the device cannot yet take singly to a whole known-scalar send.
    KnownScalarTransitions knownScalarTransitions;
    ParameterFade parameterFade;
};

Transitions::Transitions(SessionContext& context, DeviceLink& link, TransitionsHost& host)
    : members_(std::make_unique<Members>(context, link, host))
{
}

// Defined here because the unique_ptr needs the complete `Members` to delete it, and the header
// only declares that type.
Transitions::~Transitions() = default;

ScalarFades& Transitions::scalarFades()
{
    return members_->scalarFades;
}

const ScalarFades& Transitions::scalarFades() const
{
    return members_->scalarFades;
}

PacedScalarSend& Transitions::pacedScalarSend()
{
    return members_->pacedScalarSend;
}

const PacedScalarSend& Transitions::pacedScalarSend() const
{
    return members_->pacedScalarSend;
}

ParameterFade& Transitions::parameterFade()
{
    return members_->parameterFade;
}

const ParameterFade& Transitions::parameterFade() const
{
    return members_->parameterFade;
}

KnownScalarTransitions& Transitions::knownScalarTransitions()
{
    return members_->knownScalarTransitions;
}

const KnownScalarTransitions& Transitions::knownScalarTransitions() const
{
    return members_->knownScalarTransitions;
}

} // namespace ostrel
