#pragma once

#include "editor/session/reading/FailureReplies.h"

#include <string>
#include <vector>

namespace ostrel {

// The lanes outside reading as a test sets them: which of them take a Failure, the Library load
// in flight and the selected endpoints; what a lane was asked to do is recorded in order.
class FakeFailureRepliesEditor : public FailureReplies::Editor {
public:
    bool scalarTransition = false;
    bool nameProbe = false;
    bool libraryScan = false;
    bool registerHeldBack = false;
    bool quarantineDiscards = false;
    bool registerWrite = false;
    bool snapshotRecall = false;
    BankAnswer bank = BankAnswer::notOurs;
    bool metadataRefusal = false;
    bool startupTakesOver = false;
    bool creativeTakesOver = false;
    LibraryLoadInFlight load;
    SelectedEndpoints endpoints{"in", "out"};
    std::vector<std::string> calls;

    bool scalarTransitionTakesFailure(const PCMSysExHeader&) override { return scalarTransition; }
    bool nameProbeTakesFailure(const PCMSysExHeader&) override { return nameProbe; }
    bool libraryScanTakesEmptySlotFailure(PCMProductID) override { return libraryScan; }
    bool registerRequestIsHeldBack() const override { return registerHeldBack; }
    bool metadataQuarantineDiscards(const PCMSysExHeader&) override { return quarantineDiscards; }
    bool registerWriteTakesFailure() override { return registerWrite; }
    bool snapshotRecallTakesFailure(const PCMSysExHeader&) override { return snapshotRecall; }
    BankAnswer registerBankTakesFailure(const PCMSysExHeader&, const std::optional<UUID>&) override { return bank; }
    bool metadataRefusalTakesFailure(const PCMSysExHeader&) override { return metadataRefusal; }
    LibraryLoadInFlight libraryLoad() const override { return load; }
    SelectedEndpoints selectedEndpoints() const override { return endpoints; }
    void closeLibraryLoad() override { calls.push_back("close library load"); }
    bool failStartupActions(const UUID&, const std::string& reason) override
    {
        calls.push_back("startup: " + reason);
        return startupTakesOver;
    }
    bool recoverCreativeAction(const UUID&, std::optional<uint64_t>, const std::string& reason) override
    {
        calls.push_back("creative: " + reason);
        return creativeTakesOver;
    }
};

} // namespace ostrel
