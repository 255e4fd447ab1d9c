/*
 * Turns each message the dispatch hands over into one line of text, so a test compares a whole
 * sequence of arrivals with a list of strings. Replies that come with a read token get a suffix
 * when it is the token the test planted, which shows that the token survived the way through the
 * dispatch. Recording a product proof adds no line; it changes the proven flag on the inherited
 * link instead, and so can affect what the dispatch does with later messages.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/MessageDispatch.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace ostrel {

// The concerns around the dispatch: each hand-over is kept as a short line, in order, with the
// arrival token it carried; the route's proof is a flag the test sets and the proof records.
class FakeMessageDispatchEditor final : public MessageDispatch::Editor, public FakeDeviceLink {
public:
    bool follows = true;
    std::optional<std::string> route = "in|out";
    bool proofMakesProven = true;
    std::vector<std::string> calls;

    bool followsDevice() const override { return follows; }
    std::optional<std::string> selectedRouteKey() const override { return route; }
    void recordProductProof(PCMProductID product) override
    {
        FakeDeviceLink::recordProductProof(product);
        // A proof can only turn the flag on. With proofMakesProven false, an unproven route stays
        // unproven although the proof was recorded, and a proven one stays proven.
        vor91 = vor91 || proofMakesProven;
    }
    void productProofArrived() override { calls.push_back("proof arrived"); }
    void staleCurrentEditBufferArrived() override { calls.push_back("stale buffer"); }
    void systemConfigurationArrived(const PCMSystemConfiguration&, const std::optional<UUID>& token) override
    {
        // Only the kind and the token are kept; the content of the configuration is not, so two
        // different ones give the same line.
        calls.push_back("configuration" + tokenText(token));
    }
    void effectInformationArrived(const PCMEffectInformation&, const std::optional<UUID>& token) override
    {
        calls.push_back("information" + tokenText(token));
    }
    void effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token) override
    {
        calls.push_back(fmt::format("bank {}", dump.bank) + tokenText(token));
    }
    void singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                 const ReceivedSysExCorrelation& correlation) override
    {
        // Bank 1, program 5 and 300 bytes with the planted token give "single 1:5 300 bytes
        // +token". The token is the one noted at arrival, taken from the correlation.
        calls.push_back(fmt::format("single {}:{} {} bytes", dump.bank, dump.program, byteCount) +
                        tokenText(correlation.activeReadTokenAtArrival));
    }
    // The overloads differ only in the reply type, so the number in the text is what tells a test
    // which of them was chosen.
    void metadataReplyArrived(const PCMParameterSpecification&) override { calls.push_back("metadata 0x16"); }
    void metadataReplyArrived(const PCMParameterDisplay&) override { calls.push_back("metadata 0x17"); }
    void metadataReplyArrived(const PCMCustomControlName&) override { calls.push_back("metadata 0x1C"); }
    void metadataReplyArrived(const PCMSoftRowAssignment&) override { calls.push_back("metadata 0x12"); }
    void metadataReplyArrived(const PCMSoftRowDisplay&) override { calls.push_back("metadata 0x24"); }
    void failureArrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation) override
    {
        calls.push_back(fmt::format("failure from {}", header.deviceID) +
                        tokenText(correlation.activeReadTokenAtArrival));
    }
    void parameterValueChanged(const PCMParameterValueMessage& m) override
    {
        calls.push_back(fmt::format("value {}", m.offset));
    }
    void controlValueChanged(uint8_t controlID, uint8_t value) override
    {
        // fmt writes uint8_t as a number, not as a character: control 3 with value 64 gives
        // "control 3 = 64".
        calls.push_back(fmt::format("control {} = {}", controlID, value));
    }
    void patchDestinationConfirmed(const PCMPatchAssignment& assignment) override
    {
        calls.push_back(fmt::format("patch {}", assignment.patchID));
    }
    void frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID, const std::string&) override
    {
        calls.push_back(fmt::format("program {}:{} on {}", change.bank, change.program, deviceID));
    }

    // A token the test planted is named "+token"; none, "".
    std::optional<UUID> token;

private:
    // The first check matters when both are empty: two empty optionals compare equal, and a
    // message without a token would otherwise be marked. A token other than the planted one gives
    // "" as well.
    std::string tokenText(const std::optional<UUID>& t) const { return t && t == token ? " +token" : ""; }
};

} // namespace ostrel
