#pragma once

#include "SessionReach.h"
#include "platform/MainQueue.h"
#include "protocol/PCMProductID.h"

namespace ostrel::sessiontest {

// The SysEx ingress's windows as the session tests of the other concerns set them and look at
// them: until when the device's unasked dumps and its echoes of the session's own sends are not
// followed. Its calls reach the link in LinkOf.cpp, so a change to the link's classes rebuilds that
// file and the link's own tests, not the tests of every concern.
class IngressOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    const Seconds& unsolicitedEffectsIgnoredUntil() const;
    void ignoreUnsolicitedEffectsUntil(Seconds until);
    const Seconds& hardwareFeedbackIgnoredUntil() const;
};

// The product the selected route proved, as the other concerns' session tests record and read it.
class ProductProofOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    void record(PCMProductID product);
    // The product byte the session's requests carry.
    PCMProductID wireProduct() const;
};

} // namespace ostrel::sessiontest
