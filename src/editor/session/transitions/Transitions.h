#pragma once

#include <memory>

namespace ostrel {

class DeviceLink;
class KnownScalarTransitions;
class PacedScalarSend;
class ParameterFade;
class ScalarFades;
class SessionContext;
class TransitionsHost;

// Every paced scalar change of the device, built in order: the pacing, the paced send every
// transition's frames go through, the parameter fade and the known-scalar transitions. One per
// session; main thread only.
class Transitions {
public:
    // All three outlive the transitions (the session owns them).
    Transitions(SessionContext& context, DeviceLink& link, TransitionsHost& host);
    ~Transitions();
    Transitions(const Transitions&) = delete;
    Transitions& operator=(const Transitions&) = delete;

    ScalarFades& scalarFades();
    const ScalarFades& scalarFades() const;
    PacedScalarSend& pacedScalarSend();
    const PacedScalarSend& pacedScalarSend() const;
    ParameterFade& parameterFade();
    const ParameterFade& parameterFade() const;
    KnownScalarTransitions& knownScalarTransitions();
    const KnownScalarTransitions& knownScalarTransitions() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
