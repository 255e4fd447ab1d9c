#include "EmulatorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include "protocol/PCM91PresetDocument.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace ostrel {
namespace {
using namespace e2e;

constexpr uint8_t softRowDisplayID = PCM91SysEx::softRowDisplayMessageID;
constexpr uint8_t softRowAssignmentID = PCM91SysEx::softRowAssignmentMessageID;
constexpr uint8_t customNameID = PCM91SysEx::customControlNameMessageID;
constexpr uint8_t specificationID = PCM91SysEx::parameterSpecificationMessageID;
constexpr uint8_t displayID = PCM91SysEx::parameterDisplayMessageID;

// A VOR 91 that describes every parameter the editor lists for the algorithm of its edit buffer,
// names each current value as its front panel would, and offers a Soft Row catalogue.
struct DescribingDevice : EmulatorSession {
    std::vector<PCMParameterKey> keys;

    explicit DescribingDevice(uint8_t algorithm = 2)
    {
        device.currentEditBuffer = VOR91Emulator::makeEffect("Cathedral", algorithm);
        // Two Soft Row slots show custom controls 1 and 3; only their names are asked for.
        device.currentEditBuffer.softRowAssignments[0] = 0xE0;
        device.currentEditBuffer.softRowAssignments[3] = 0xE2;
        device.currentEditBuffer.customControls[0].name = "Swell";
        device.currentEditBuffer.customControls[2].name = "Bloom";
        describe(device.currentEditBuffer);
    }

    void describe(const PCMEffect& effect)
    {
        keys.clear();
        for (const auto& entry : EditorParameterMetadata::builtInCatalog(effect)) {
            const auto type = pcmParameterTypeFromRaw(entry.key.type);
            if (!type || *type == PCMParameterType::system)
                continue;
            keys.push_back(entry.key);
            PCMParameterSpecification specification;
            specification.type = *type;
            specification.offset = uint8_t(entry.key.offset);
            specification.rowName = "Row";
            specification.parameterName = fmt::format("P{}", entry.key.offset);
            specification.maximumValue = entry.maximumValue;
            device.parameterSpecifications[{*type, entry.key.offset}] = specification;
            device.displayTexts[{*type, entry.key.offset, value(effect, entry.key)}] =
                fmt::format("{}.{} shows {}", entry.key.type, entry.key.offset, value(effect, entry.key));
        }
        device.softRowCatalogs[effect.algorithmID] = {{15, 15, "No Assignment"}, {0, 0, "Mix"}, {0, 1, "Level"}};
    }

    static uint16_t value(const PCMEffect& effect, const PCMParameterKey& key)
    {
        return key.type == rawValue(PCMParameterType::patchable)
                   ? effect.type1Parameters[size_t(key.offset)].absoluteValue()
                   : effect.type2Parameters[size_t(key.offset)];
    }
    std::string deviceText(const PCMParameterKey& key) const
    {
        return fmt::format("{}.{} shows {}", key.type, key.offset, value(device.currentEditBuffer, key));
    }
    // The text the session holds from the device for the parameter's current value.
    std::optional<std::string> shownText(const PCMParameterKey& key)
    {
        const auto type = *pcmParameterTypeFromRaw(key.type);
        return view().deviceDisplayText(type, key.offset, *s().parameterValue(type, key.offset));
    }
    size_t requests(uint8_t message) const { return requestsFor(message).size(); }
    bool discovering() const { return discoveryHoldsTheDevice(*this); }
};

// When the device heard each data request for one kind of message.
std::vector<Seconds> requestTimes(const EmulatorSession& h, uint8_t requested)
{
    std::vector<Seconds> times;
    for (size_t i = 0; i < h.device.received.size(); ++i) {
        const auto& m = h.device.received[i];
        if (m.size() >= 7 && m[0] == 0xF0 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == requested)
            times.push_back(h.device.receivedAt[i]);
    }
    return times;
}

TEST(MetadataDiscovery, AfterTheStartupReadEveryParameterEndsWithTheDevicesOwnText)
{
    DescribingDevice h;
    std::vector<double> progress;
    auto sink = h.s().metadataDiscoveryPresentation().progress.sink([&](double p) { progress.push_back(p); });
    openAndRead(h);
    ASSERT_TRUE(h.advanceUntil([&] { return h.requests(softRowDisplayID) > 0; }, 2));
    ASSERT_TRUE(h.advanceUntil([&] { return !h.discovering(); }, 60));
    // The pass closes without waiting for the answers to its last display requests.
    EXPECT_EQ(
        h.s().metadataStatus(),
        fmt::format("PCM ranges loaded · {} parameters · missing display labels remain unavailable", h.keys.size()));
    h.advance(2); // the last texts are answered after the pass closed
    EXPECT_TRUE(h.logged("Released ownerless metadata reply quarantine after the lane became quiet"));
    EXPECT_EQ(h.s().metadataStatus(), "Using confirmed PCM parameter catalog");

    // The wire: the catalogue once, every Soft Row slot, each parameter's range once, and one
    // display request per parameter, in the order of the lanes.
    EXPECT_EQ(h.requests(softRowDisplayID), 1u);
    EXPECT_EQ(h.requestsFor(softRowDisplayID).front()[0], 0x7F);
    EXPECT_EQ(h.requests(softRowAssignmentID), 10u);
    std::vector<int> namesAsked;
    for (const auto& p : h.requestsFor(customNameID))
        namesAsked.push_back(p[0]);
    EXPECT_EQ(namesAsked, (std::vector<int>{0, 2}));
    EXPECT_EQ(h.s().softRowPresentation().customControlNames.get(),
              (std::map<uint8_t, std::string>{{0, "Swell"}, {2, "Bloom"}}));
    std::set<std::pair<int, int>> asked;
    for (const auto& p : h.requestsFor(specificationID))
        EXPECT_TRUE(asked.insert({p[0], p[1]}).second) << "asked twice: " << int(p[0]) << ":" << int(p[1]);
    EXPECT_EQ(asked.size(), h.keys.size());
    EXPECT_EQ(h.requests(displayID), h.keys.size());

    for (const auto& key : h.keys)
        EXPECT_EQ(h.shownText(key), h.deviceText(key)) << int(key.type) << ":" << key.offset;
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(h.s().softRowPresentation().catalogState.get(), SoftRowCatalogState::available());
    EXPECT_EQ(h.s().softRowCatalog().size(), 3u);
    EXPECT_TRUE(h.logged("Loaded 3 Soft Row matrix descriptors"));
    EXPECT_TRUE(h.logged("Loaded exact parameter catalog from VOR 91"));

    // Everything is known now: the next refresh reads only the preset's own Soft Row metadata.
    progress.clear();
    const size_t specifications = h.requests(specificationID);
    h.view().refreshParameterMetadata();
    EXPECT_EQ(h.s().metadataStatus(), "Reading this preset's Soft Row assignments and Custom Control names…");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.58);
    ASSERT_TRUE(awaitDiscoveryEnd(h, 20));
    EXPECT_EQ(h.requests(softRowDisplayID), 1u);
    EXPECT_EQ(h.requests(specificationID), specifications);
    EXPECT_EQ(h.requests(softRowAssignmentID), 20u);
    EXPECT_EQ(progress.back(), 1.0);
}

// The device sends the edit buffer it sent for Read PCM once more, late, while the discovery after
// that read asks for the sound's Soft Row assignments. The repeat is taken as the sound again, and
// its Soft Row metadata starts afresh: the discovery that was reading it ends, and the one after
// the repeat reads every slot to the end. Before, the first one waited for ever on its closed
// Soft Row pass, the second never began, and no display text was asked for again.
TEST(MetadataDiscovery, AnEditBufferRepeatedDuringTheSoftRowReadIsReadAfreshToTheEnd)
{
    DescribingDevice h;
    openReadAndDiscover(h);
    const int confirmed = h.loggedCount("Confirmed 10 live Soft Row assignments");
    const int received = h.loggedCount("Received Current Edit Buffer");
    const size_t slotsBefore = h.requests(softRowAssignmentID);
    const size_t namesBefore = h.requests(customNameID);
    // The Soft Row slots are asked for from 0.96 s after Read PCM, one every 0.07 s.
    h.device.repeatNextReply(1.2);
    h.view().readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return h.loggedCount("Received Current Edit Buffer") == received + 2; }, 5));
    const size_t slotsAtRepeat = h.requests(softRowAssignmentID) - slotsBefore;
    ASSERT_GT(slotsAtRepeat, 0u);
    ASSERT_LT(slotsAtRepeat, 10u);

    ASSERT_TRUE(h.advanceUntil([&] { return h.loggedCount("Confirmed 10 live Soft Row assignments") > confirmed; }, 10));
    ASSERT_TRUE(h.advanceUntil([&] { return !h.discovering(); }, 10));
    // The wire: the slots asked before the repeat, then all ten and both control names again.
    EXPECT_EQ(h.requests(softRowAssignmentID), slotsBefore + slotsAtRepeat + 10);
    EXPECT_EQ(h.requests(customNameID), namesBefore + 2);
    EXPECT_EQ(h.s().metadataStatus(), "PCM ranges retained · 2 confirmed occupied Soft Row slot(s) refreshed");
    EXPECT_EQ(h.s().softRowPresentation().customControlNames.get(),
              (std::map<uint8_t, std::string>{{0, "Swell"}, {2, "Bloom"}}));
    EXPECT_EQ(h.s().effect(), h.device.currentEditBuffer);

    // Nothing holds the wire any more: an edit's text is asked of the device.
    h.advance(2);
    const PCMParameterKey key = h.keys.front();
    const uint16_t edited = uint16_t(DescribingDevice::value(h.device.currentEditBuffer, key) == 0 ? 1 : 0);
    const size_t displaysBefore = h.requests(displayID);
    const auto value = PCMParameterValue::fromAbsoluteValue(edited);
    if (key.type == rawValue(PCMParameterType::patchable))
        h.view().setType1Value(key.offset, value);
    else
        h.view().setType2Value(key.offset, value);
    h.advance(3);
    ASSERT_GT(h.requests(displayID), displaysBefore);
    const auto asked = h.requestsFor(displayID).back();
    EXPECT_EQ((std::pair<int, int>{asked[0], asked[1]}), (std::pair<int, int>{key.type, key.offset}));
}

TEST(MetadataDiscovery, AnUnansweredRangeIsReportedAndMakesTheNextRefreshAFullPass)
{
    DescribingDevice h;
    h.device.unansweredRequests.insert({specificationID, 1, 12});
    openAndRead(h);
    const std::string unanswered = "PCM did not answer Parameter Specification 0x16 for Type 1, offset 12 within "
                                   "0.35 s. This parameter remains read-only; metadata discovery will continue.";
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().metadataStatus() == unanswered; }, 40));
    EXPECT_TRUE(h.logged("Parameter Specification 0x16 1:12 unavailable: response did not arrive within 0.35 s"));
    // Discovery went on: the key after it was asked, once the lane had been quiet.
    ASSERT_TRUE(h.advanceUntil([&] { return !h.discovering(); }, 60));
    const auto& specifications = h.requestsFor(specificationID);
    EXPECT_EQ(specifications.size(), h.keys.size());
    EXPECT_TRUE(h.s().metadataStatus().find("0x16 incomplete · 1 read-only parameter(s): Type 1:12") !=
                std::string::npos)
        << h.s().metadataStatus();

    std::vector<double> progress;
    auto sink = h.s().metadataDiscoveryPresentation().progress.sink([&](double p) { progress.push_back(p); });
    h.view().refreshParameterMetadata();
    EXPECT_EQ(h.s().metadataStatus(), "Reading names and ranges from VOR 91…");
    EXPECT_EQ(h.s().metadataProgress(), 0.0);
    ASSERT_TRUE(awaitDiscoveryEnd(h, 60));
    EXPECT_EQ(h.requests(softRowDisplayID), 2u);
}

// A refresh with a waiter is the session's own (a Native Preset's values and a deferred Random
// Parameters wait on it); the window's refresh has none, and the waiter's answer shows only in what
// those do with it, so these tests ask for it as those do, through the device link.
void refreshWithWaiter(EmulatorSession& h, std::function<void(bool liveMetadata)> waiter)
{
    partsOf(h.s()).deviceLink.describeParameters(std::move(waiter));
}

TEST(MetadataDiscovery, OfflineOrDuringAReplyHeavyReadNothingIsSent)
{
    {
        DescribingDevice h;
        openAndRead(h);
        ASSERT_TRUE(h.advanceUntil([&] { return !h.discovering() && h.requests(softRowDisplayID) > 0; }, 60));
        EditorSessionViewAdapter(h.session).setOfflineMode(true);
        h.advance(1);
        const size_t heard = h.heard().size();
        std::optional<bool> completed;
        refreshWithWaiter(h, [&](bool live) { completed = live; });
        EXPECT_FALSE(completed) << "completes on a later turn";
        h.advance(0);
        EXPECT_EQ(completed, true);
        EXPECT_EQ(h.s().metadataProgress(), 1.0);
        h.advance(5);
        EXPECT_EQ(h.heard().size(), heard);
    }
    // An edit-buffer read and a Library read.
    const std::function<void(EmulatorSession&)> reads[] = {[](EmulatorSession& h) { h.view().readPCM(); },
                                                           [](EmulatorSession& h) { h.library().readLibrary(false); }};
    for (const auto& read : reads) {
        DescribingDevice h;
        openAndRead(h);
        ASSERT_TRUE(h.advanceUntil([&] { return !h.discovering() && h.requests(softRowDisplayID) > 0; }, 60));
        read(h);
        // The read holds the verbose display off itself; a discovery would say that it reads.
        std::vector<std::string> statuses;
        auto sink =
            h.s().metadataDiscoveryPresentation().status.sink([&](const std::string& s) { statuses.push_back(s); });
        std::optional<bool> completed;
        refreshWithWaiter(h, [&](bool live) { completed = live; });
        EXPECT_EQ(completed, false) << "at once";
        EXPECT_TRUE(h.logged("Suppressed metadata discovery while a reply-heavy PCM read is active"));
        EXPECT_EQ(statuses, std::vector<std::string>{}) << "no discovery started";
    }
}

TEST(MetadataDiscovery, TheWaiterOfARefreshLearnsWhetherTheRangesWereRead)
{
    DescribingDevice h;
    openAndRead(h);
    ASSERT_TRUE(h.advanceUntil([&] { return !h.discovering() && h.requests(softRowDisplayID) > 0; }, 60));
    // Everything is known: a refresh with a waiter reads the preset's Soft Rows and says yes.
    std::vector<bool> answers;
    refreshWithWaiter(h, [&](bool live) { answers.push_back(live); });
    ASSERT_TRUE(awaitDiscoveryEnd(h, 60));
    h.advance(1);
    EXPECT_EQ(answers, std::vector<bool>{true});

    // A silent device: the 0x24 lane gives up after four attempts, the ranges stay unknown.
    h.device.unansweredRequests.insert({specificationID, -1, -1});
    h.device.unansweredRequests.insert({softRowAssignmentID, -1, -1});
    h.device.unansweredRequests.insert({softRowDisplayID, -1, -1});
    h.device.unansweredRequests.insert({customNameID, -1, -1});
    h.device.currentEditBuffer = VOR91Emulator::makeEffect("Plate", 3);
    h.view().readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect() && h.s().effect()->name == "Plate"; }, 5));
    answers.clear();
    h.advance(0.5);
    refreshWithWaiter(h, [&](bool live) { answers.push_back(live); });
    ASSERT_TRUE(h.advanceUntil(
        [&] {
            return h.s().metadataStatus() == "PCM did not answer Soft Row Display 0x24 after 4 attempts; catalogue "
                                             "unavailable";
        },
        20));
    EXPECT_TRUE(h.logged("Soft Row Display 0x24 attempt 4/4 timed out after 0.35 s"));
    ASSERT_TRUE(h.advanceUntil([&] { return !answers.empty(); }, 200));
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(MetadataDiscovery, ACatalogueArrivingBeforeTheNextAttemptIsTheAnswer)
{
    // The device answers the catalogue request 0.5 s late: after its 0.35 s, within the 0.6 s of
    // quiet before the next attempt.
    DescribingDevice h;
    h.device.lateAnswers[softRowDisplayID] = 0.5;
    openAndRead(h);
    ASSERT_TRUE(awaitDiscovery(h));
    EXPECT_EQ(h.requestsFor(softRowDisplayID), (std::vector<Bytes>{{0x7F, 0, 0, 0, 0}})) << "no second attempt";
    EXPECT_TRUE(h.logged("Soft Row Display 0x24 attempt 1/4 timed out after 0.35 s"));
    EXPECT_EQ(h.s().softRowCatalog().size(), 3u);
}

TEST(MetadataDiscovery, ARangeForThePreviousAlgorithmIsDiscarded)
{
    DescribingDevice h;
    // The device holds back its answers to the range requests until the test lets them go.
    h.device.heldAnswers.insert(specificationID);
    openAndRead(h);
    ASSERT_TRUE(h.advanceUntil([&] { return h.requests(specificationID) > 0; }, 30));

    // Meanwhile the device is on a sound of another algorithm, which the editor reads.
    h.device.currentEditBuffer = VOR91Emulator::makeEffect("Plate", 3);
    h.describe(h.device.currentEditBuffer);
    h.view().readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect() && h.s().effect()->name == "Plate"; }, 5));
    std::vector<std::string> statuses;
    auto sink = h.s().metadataDiscoveryPresentation().status.sink([&](const std::string& s) { statuses.push_back(s); });
    h.device.heldAnswers.clear();
    h.device.releaseHeldAnswers(); // the range of algorithm 2's parameter arrives now
    h.advance(0.1);
    EXPECT_TRUE(h.logged("Discarded late Parameter Specification 0x16 during the cross-algorithm metadata quarantine"));
    EXPECT_TRUE(std::ranges::count(statuses, "Discarded a late Parameter Specification 0x16 from the previous "
                                             "algorithm; waiting 0.60 s of metadata silence before sending the new "
                                             "requests"));
    const auto& shown = h.view().editorMetadata();
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const auto& m) { return m.cameFromDevice; }))
        << "nothing of algorithm 2 was taken";

    // The discovery for the new algorithm follows once the lane has been quiet, and every
    // parameter ends with the device's text for algorithm 3.
    ASSERT_TRUE(awaitDiscovery(h));
    for (const auto& key : h.keys)
        EXPECT_EQ(h.shownText(key), h.deviceText(key)) << int(key.type) << ":" << key.offset;
}

TEST(MetadataDiscovery, ALateDeclineRestartsTheQuietWaitBeforeTheNextCatalogueAttempt)
{
    // The device declines the catalogue 0.5 s late: after the attempt's 0.35 s, inside the 0.6 s of
    // quiet before the next attempt, which then counts again from the decline.
    DescribingDevice h;
    h.device.softRowCatalogs.clear();
    h.device.lateAnswers[softRowDisplayID] = 0.5;
    openAndRead(h);
    ASSERT_TRUE(h.advanceUntil([&] { return h.requests(softRowDisplayID) >= 2; }, 20));
    const auto times = requestTimes(h, softRowDisplayID);
    EXPECT_GE(times[1] - times[0], 0.5 + 0.6 - 0.01);
    EXPECT_TRUE(h.logged("Extended metadata Failure quiet lane after a duplicate/late reply"));
    EXPECT_FALSE(h.logged("PCM declined optional Soft Row Display 0x24")) << "attempt 1's decline is not attempt 2's";

    ASSERT_TRUE(awaitDiscovery(h));
    EXPECT_EQ(h.requests(softRowDisplayID), 4u);
    EXPECT_EQ(h.s().softRowPresentation().catalogState.get(),
              SoftRowCatalogState::unavailable("PCM did not answer Soft Row Display 0x24 after 4 attempts; catalogue "
                                               "unavailable"));
    for (const auto& key : h.keys)
        EXPECT_EQ(h.shownText(key), h.deviceText(key)) << int(key.type) << ":" << key.offset;
}

TEST(MetadataDiscovery, AnUnconfirmedCatalogueRequestEndsTheDiscoveryWithASentence)
{
    DescribingDevice h;
    // The MIDI output never confirms the catalogue request.
    h.midiSystem->holdsSysEx = [](const Bytes& m) {
        return m.size() > 5 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == softRowDisplayID;
    };
    openAndRead(h);
    ASSERT_TRUE(h.advanceUntil([&] { return h.discovering(); }, 2));
    ASSERT_TRUE(h.advanceUntil([&] { return !h.discovering(); }, 10));
    const std::string text = "MIDI output did not confirm Soft Row Display 0x24 attempt 1 within 3.00 s; no later "
                             "metadata request was sent, the catalogue is unavailable, and parameters remain "
                             "read-only. Retry after MIDI output recovers.";
    EXPECT_EQ(h.s().metadataStatus(), text);
    EXPECT_EQ(h.s().softRowPresentation().catalogState.get(), SoftRowCatalogState::unavailable(text));
    EXPECT_TRUE(h.logged("Soft Row Display 0x24 send completion timed out after 3.00 s; stopped before the next "
                         "ambiguous metadata lane"));
    h.advance(5);
    for (const uint8_t later : {specificationID, softRowAssignmentID, customNameID, softRowDisplayID})
        EXPECT_EQ(h.requests(later), 0u) << int(later);
}

TEST(MetadataDiscovery, RetiredSendsTheOutputNeverConfirmsEndTheNextDiscoveryWithASentence)
{
    DescribingDevice h;
    openReadAndDiscover(h);
    // The MIDI output stops confirming the requests for value texts; two edited values ask for theirs.
    h.midiSystem->holdsSysEx = [](const Bytes& m) {
        return m.size() > 5 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == displayID;
    };
    for (const int offset : {0, 1}) {
        const auto value = h.device.currentEditBuffer.type1Parameters[size_t(offset)].absoluteValue();
        h.view().setType1Value(offset, PCMParameterValue::fromAbsoluteValue(uint16_t(value == 0 ? 1 : value - 1)));
    }
    ASSERT_TRUE(h.advanceUntil([&] { return h.midiSystem->pending.size() >= 2; }, 5));
    ASSERT_EQ(h.midiSystem->pending.size(), 2u);

    // Meanwhile the device is on a sound of another algorithm, which the editor reads.
    h.device.currentEditBuffer = VOR91Emulator::makeEffect("Plate", 3);
    h.describe(h.device.currentEditBuffer);
    const size_t catalogues = h.requests(softRowDisplayID);
    const size_t ranges = h.requests(specificationID);
    h.view().readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect() && h.s().effect()->name == "Plate"; }, 5));
    const std::string text = "MIDI output did not confirm 2 retired metadata send(s) within 3.00 s; no new 0x24/0x16 "
                             "request was sent, and parameters remain read-only. Retry after MIDI output recovers.";
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().metadataStatus() == text; }, 10)) << h.s().metadataStatus();
    EXPECT_FALSE(h.discovering());
    EXPECT_TRUE(
        h.logged("Stopped metadata discovery because the previous algorithm's output completion never arrived"));
    h.advance(5);
    EXPECT_EQ(h.requests(softRowDisplayID), catalogues);
    EXPECT_EQ(h.requests(specificationID), ranges);
}

TEST(MetadataDiscovery, LateSoftRowRepliesForThePreviousPresetChangeNothing)
{
    // The next preset, of the same algorithm, shows other controls under other names.
    auto next = VOR91Emulator::makeEffect("Chamber", 2);
    next.softRowAssignments[1] = 0xE1;
    next.customControls[1].name = "Glow";
    next.customControls[0].name = "Haze";
    // What the editor shows for it when nothing is late.
    std::vector<std::optional<uint8_t>> assignments;
    std::map<uint8_t, std::string> names;
    {
        DescribingDevice h;
        h.device.currentEditBuffer = next;
        openAndRead(h);
        ASSERT_TRUE(awaitDiscovery(h));
        assignments = h.s().softRowPresentation().presetAssignments.get();
        names = h.s().softRowPresentation().customControlNames.get();
        ASSERT_EQ(names, (std::map<uint8_t, std::string>{{1, "Glow"}}));
    }
    for (const uint8_t late : {softRowAssignmentID, customNameID}) {
        SCOPED_TRACE(int(late));
        // The device holds back its answers for the first preset until the next one is read.
        DescribingDevice h;
        h.device.heldAnswers.insert(late);
        openAndRead(h);
        ASSERT_TRUE(h.advanceUntil([&] { return h.requests(late) > 0; }, 30));
        h.device.currentEditBuffer = next;
        h.view().readPCM();
        ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect() && h.s().effect()->name == "Chamber"; }, 5));
        h.device.heldAnswers.clear();
        h.device.releaseHeldAnswers();
        ASSERT_TRUE(awaitDiscovery(h));
        EXPECT_EQ(h.s().softRowPresentation().presetAssignments.get(), assignments);
        EXPECT_EQ(h.s().softRowPresentation().customControlNames.get(), names);
    }
}

// Reads the device, whose discovery then asks for a range the device declines `late` s later than
// it answers, and returns once that request is out; the range stays declined.
PCMParameterKey readUntilADeclineIsOut(DescribingDevice& h, Seconds late = 0.1)
{
    const PCMParameterKey declined = h.keys.at(5);
    h.device.parameterSpecifications.erase({PCMParameterType(declined.type), declined.offset});
    h.device.lateAnswers[specificationID] = late;
    openAndRead(h);
    const auto declinedAsked = [&] {
        const auto asked = h.requestsFor(specificationID);
        return std::any_of(asked.begin(), asked.end(),
                           [&](const Bytes& p) { return p[0] == declined.type && p[1] == declined.offset; });
    };
    EXPECT_TRUE(h.advanceUntil(declinedAsked, 30));
    h.advance(0.02);
    return declined;
}

// The discovery a register request stopped resumes after it, and the decline stays the range's.
void expectTheDiscoveryResumes(DescribingDevice& h, const PCMParameterKey& declined)
{
    ASSERT_TRUE(awaitDiscovery(h));
    for (const auto& key : h.keys) {
        if (!(key == declined)) {
            EXPECT_EQ(h.shownText(key), h.deviceText(key)) << int(key.type) << ":" << key.offset;
        }
    }
    EXPECT_TRUE(h.logged(
        fmt::format("PCM declined required Parameter Specification 0x16 {}:{}", declined.type, declined.offset)));
    EXPECT_FALSE(h.logged("PCM did not answer Parameter Specification 0x16"));
}

// A store, accepted or refused, and what the session then reports of it.
struct StoreCase {
    bool refusesWrites;
    std::vector<EmulatorSession::RegisterWrite> writes;
    std::string readStatus;
};
const StoreCase storeCases[] = {
    {false, {{0x08, 5, 12, "My Hall"}}, "Wrote complete effect to R0 1.2."},
    {true, {{0x08, 5, 12, "My Hall"}, {0x11, 9, 12, "My Hall"}}, "VOR 91 rejected the register write."},
};

void storeAndExpect(DescribingDevice& h, const StoreCase& c)
{
    h.library().storeInRegister(9, 12, "My Hall");
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().readStatus() == c.readStatus; }, 15))
        << h.s().readStatus().value_or("");
    EXPECT_EQ(h.registerWrites(), c.writes);
    EXPECT_EQ(h.s().readStatus(), c.readStatus);
    EXPECT_EQ(h.logged("Wrote complete effect to R0 1.2; no Failure within 2.25 s"), !c.refusesWrites);
    EXPECT_EQ(h.s().errorText().has_value(), c.refusesWrites);
    EXPECT_TRUE(h.logged("Register write waits for the metadata reply lane to become quiet"));
}

TEST(MetadataDiscovery, AStoreDuringDiscoveryGetsItsOwnAnswer)
{
    for (const auto& c : storeCases) {
        SCOPED_TRACE(c.refusesWrites ? "refused" : "accepted");
        DescribingDevice h;
        h.device.refusesRegisterWrites = c.refusesWrites;
        const auto declined = readUntilADeclineIsOut(h);
        storeAndExpect(h, c);
        expectTheDiscoveryResumes(h, declined);
    }
}

TEST(MetadataDiscovery, AStoreWhileAValuesTextIsAskedForGetsItsOwnAnswer)
{
    // The device refuses to name an edited value a moment late; the user stores while that request
    // is out, and no retry of it goes while the store waits for its answer.
    for (const auto& c : storeCases) {
        SCOPED_TRACE(c.refusesWrites ? "refused" : "accepted");
        DescribingDevice h;
        h.device.refusesRegisterWrites = c.refusesWrites;
        openReadAndDiscover(h);
        h.device.lateAnswers[displayID] = 0.3;
        const auto asked = h.requests(displayID);
        const auto value = h.device.currentEditBuffer.type1Parameters[0].absoluteValue();
        h.view().setType1Value(0, PCMParameterValue::fromAbsoluteValue(uint16_t(value == 0 ? 1 : value - 1)));
        ASSERT_TRUE(h.advanceUntil([&] { return h.requests(displayID) > asked; }, 5));
        storeAndExpect(h, c);
        EXPECT_EQ(h.requests(displayID), asked + 1);
    }
}

TEST(MetadataDiscovery, ABankReadDuringDiscoveryGetsTheBank)
{
    DescribingDevice h;
    h.device.programs[{9, 1}] = VOR91Emulator::makeEffect("Old Name", 2);
    const auto declined = readUntilADeclineIsOut(h);
    std::optional<bool> read;
    // The bank read as Send R0 starts it for its backup, with its completion. The window reaches it
    // only with offline slots to send, and its Library scan, the other way, first ends the discovery.
    partsOf(h.s()).library.bankReads().read(9, {}, [&](bool received) { read = received; });
    ASSERT_TRUE(h.advanceUntil([&] { return read.has_value(); }, 60));

    EXPECT_TRUE(*read);
    EXPECT_EQ(h.s().errorText(), std::nullopt);
    EXPECT_EQ(h.library().libraryStatus(), "Loaded R0 · 1 presets from VOR 91 bank dump");
    const auto& presets = h.library().libraryPresets();
    EXPECT_TRUE(std::any_of(presets.begin(), presets.end(), [](const PCMLibraryPreset& p) {
        return p.bank == 9 && p.program == 1 && p.name == "Old Name";
    }));
    EXPECT_TRUE(h.logged("R0 Effect Bank request waits for the metadata reply lane to become quiet"));
    EXPECT_TRUE(h.logged("Discarded late unkeyed Failure")) << "the decline went to the metadata lane";
    expectTheDiscoveryResumes(h, declined);
}

// An edit-buffer read or a Library preset load started while a decline of the discovery is still to
// come: its request waits for the metadata reply lane, the decline goes to the lane, and what the
// device then answers, a refusal included, is the request's own.
TEST(MetadataDiscovery, AReadOrALoadDuringDiscoveryGetsItsOwnAnswer)
{
    struct Case {
        const char* name;
        std::function<void(EmulatorSession&, bool& done)> start;
        std::string waits;
        std::string loaded; // the edited sound's name once it has ended; empty: refused
    };
    const PCMLibraryPreset stored{9, 1, "Stored Hall", "Algorithm 2"};
    const PCMLibraryPreset empty{9, 2, "Old Name", "Algorithm 2"}; // the device holds nothing there
    const Case cases[] = {
        {"Read PCM", [](EmulatorSession& h, bool&) { h.view().readPCM(); }, "Current Edit Buffer request", "Cathedral"},
        {"load R0 0.1",
         [&](EmulatorSession& h, bool& done) { h.library().loadLibraryPreset(stored, [&] { done = true; }); },
         "Library preset request", "Stored Hall"},
        {"load R0 0.2",
         [&](EmulatorSession& h, bool& done) { h.library().loadLibraryPreset(empty, [&] { done = true; }); },
         "Library preset request", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DescribingDevice h;
        h.device.programs[{9, 1}] = VOR91Emulator::makeEffect("Stored Hall", 2);
        // Every answer takes 0.2 s, so the decline comes after the request has gone and before
        // the request's own answer.
        h.device.replyDelay = 0.2;
        readUntilADeclineIsOut(h, 0);
        bool done = false;
        c.start(h, done);
        ASSERT_TRUE(h.advanceUntil([&] { return h.view().takesAutomatedValues(); }, 30));

        EXPECT_TRUE(h.logged(c.waits + " waits for the metadata reply lane to become quiet"));
        EXPECT_TRUE(h.logged("Discarded late unkeyed Failure")) << "the decline went to the metadata lane";
        if (c.loaded.empty()) {
            EXPECT_EQ(h.s().errorText(),
                      "VOR 91 could not load that preset. It may require an unavailable algorithm card.");
            EXPECT_FALSE(done);
        } else {
            EXPECT_EQ(h.s().errorText(), std::nullopt);
            EXPECT_EQ(h.s().effect()->name, c.loaded);
        }
    }
}

// A load for editing, the user's or a Creative one, puts another preset into the device: what the
// discovery still asks about the old one would be answered by the new one, and its answers would
// hold up the load's read. The discovery ends at the load, and the new preset gets its own.
TEST(MetadataDiscovery, ALoadForEditingEndsTheDiscoveryOfThePresetItReplaces)
{
    const std::pair<const char*, std::function<void(EmulatorSession&)>> cases[] = {
        {"Wild FX", [](EmulatorSession& h) { h.view().wildFX(0); }},
        {"load P0 0.5",
         [](EmulatorSession& h) {
             const auto& presets = h.library().libraryPresets();
             const auto entry = std::find_if(presets.begin(), presets.end(),
                                             [](const PCMLibraryPreset& p) { return p.bank == 0 && p.program == 5; });
             ASSERT_NE(entry, presets.end());
             h.view().loadLibraryPresetForEditing(*entry);
         }},
    };
    const auto isDiscoveryRequest = [](const Bytes& m) {
        return m.size() >= 7 && m[0] == 0xF0 && m[4] == PCM91SysEx::dataRequestMessageID &&
               (m[5] == softRowDisplayID || m[5] == softRowAssignmentID || m[5] == customNameID ||
                m[5] == specificationID || m[5] == displayID);
    };
    const auto isEditBufferRequest = [](const Bytes& m) {
        return m.size() >= 9 && m[0] == 0xF0 && m[4] == PCM91SysEx::dataRequestMessageID &&
               m[5] == PCM91SysEx::singleEffectMessageID && m[6] == 127 && m[7] == 127;
    };
    for (const auto& [name, load] : cases) {
        SCOPED_TRACE(name);
        DescribingDevice h;
        for (int bank = 0; bank <= 8; ++bank)
            for (int program = 0; program < 50; ++program)
                h.device.programs[{bank, program}] =
                    VOR91Emulator::makeEffect(fmt::format("Factory {}.{:02}", bank, program), 2);
        openAndRead(h);
        ASSERT_TRUE(h.advanceUntil([&] { return h.requests(specificationID) > 0; }, 10));
        ASSERT_TRUE(h.discovering());
        const size_t before = h.device.received.size();

        load(h);
        const auto& heard = h.device.received;
        const auto after = [&](size_t from, const std::function<bool(const Bytes&)>& what) {
            while (from < heard.size() && !what(heard[from]))
                ++from;
            return from;
        };
        const auto programChange = [&] { return after(before, [](const Bytes& m) { return (m[0] & 0xF0) == 0xC0; }); };
        ASSERT_TRUE(h.advanceUntil(
            [&] {
                return programChange() < heard.size() && !h.view().isCreativeRandomBusy() &&
                       !h.s().isReadingCurrentBuffer() && h.s().effect()->name == h.device.currentEditBuffer.name;
            },
            60))
            << h.s().readStatus().value_or("");
        EXPECT_EQ(h.s().errorText(), std::nullopt);

        // From the load's Program Change to its read, nothing asks about the preset it replaced.
        const size_t read = after(programChange(), isEditBufferRequest);
        ASSERT_LT(read, heard.size()) << "no read after the load";
        EXPECT_EQ(std::count_if(heard.begin() + std::ptrdiff_t(programChange()), heard.begin() + std::ptrdiff_t(read),
                                isDiscoveryRequest),
                  0)
            << "questions about the old preset";
        // The new preset is asked about after its read.
        EXPECT_TRUE(h.advanceUntil([&] { return after(read, isDiscoveryRequest) < heard.size(); }, 10));
    }
}

// A VOR 91 that describes every parameter a device map lists for its edit buffer's algorithm and
// names its value, but for the placeholder: the map lists a slot named "?" twice, which the device
// may not know.
struct MappedDevice {
    static constexpr uint8_t algorithm = 3;
    static constexpr PCMParameterKey placeholder{1, 7};
    testsupport::ScratchFolder folder;
    std::shared_ptr<const DeviceMap> map = testsupport::SyntheticDeviceMap().load(folder.path() / "bundle");
    EmulatorSession h{EmulatorSession::Route::usbInterface, map};

    MappedDevice()
    {
        h.device.currentEditBuffer = VOR91Emulator::makeEffect("Hall", algorithm);
        const auto mapped = map->algorithm(algorithm);
        for (const auto& parameter : mapped->parameters) {
            const auto type = pcmParameterTypeFromRaw(parameter.type);
            if (!type || *type == PCMParameterType::system || parameter.offset == placeholder.offset)
                continue;
            describe({rawValue(*type), parameter.offset}, parameter.group, parameter.name, parameter.maximum);
        }
    }
    void describe(const PCMParameterKey& key, const std::string& row, const std::string& name, uint16_t maximum)
    {
        PCMParameterSpecification specification;
        specification.type = *pcmParameterTypeFromRaw(key.type);
        specification.offset = uint8_t(key.offset);
        specification.rowName = row.substr(0, 12);
        specification.parameterName = name.substr(0, 12);
        specification.maximumValue = maximum;
        h.device.parameterSpecifications[{specification.type, key.offset}] = specification;
        // It names the current value, too.
        h.device
            .displayTexts[{specification.type, key.offset, DescribingDevice::value(h.device.currentEditBuffer, key)}] =
            name.substr(0, 12);
    }
    int asked(const PCMParameterKey& key) const
    {
        const auto requests = h.requestsFor(specificationID);
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const Bytes& p) { return p[0] == key.type && p[1] == key.offset; }));
    }
    // The slots asked for that the device does not describe, but for `silent` ones.
    std::vector<PCMParameterKey> declined(const std::set<std::pair<int, int>>& silent = {}) const
    {
        std::set<std::pair<int, int>> keys;
        for (const auto& p : h.requestsFor(specificationID))
            if (!h.device.parameterSpecifications.count({PCMParameterType(p[0]), p[1]}) && !silent.count({p[0], p[1]}))
                keys.insert({p[0], p[1]});
        std::vector<PCMParameterKey> result;
        for (const auto& [type, offset] : keys)
            result.push_back({uint8_t(type), offset});
        return result;
    }
};

// An Offline Preset of the algorithm whose discovery still runs brings its own Soft Row and
// Custom Control names. The discovery asks about the preset the device holds, so nothing it learns
// may replace them; in offline mode the device hears no more questions.
TEST(MetadataDiscovery, AnOfflinePresetOpenedDuringDiscoveryKeepsItsOwnSoftRow)
{
    auto opened = VOR91Emulator::makeEffect("Offline Room", MappedDevice::algorithm);
    opened.softRowAssignments[1] = 0xE1;
    opened.customControls[1].name = "Glow";
    const std::map<uint8_t, std::string> openedNames{{1, "Glow"}};
    for (const bool offlineMode : {true, false}) {
        SCOPED_TRACE(offlineMode ? "offline mode" : "online");
        MappedDevice d;
        auto& h = d.h;
        h.device.currentEditBuffer.softRowAssignments[0] = 0xE0;
        h.device.currentEditBuffer.customControls[0].name = "Swell";
        openAndRead(h);
        ASSERT_TRUE(h.advanceUntil([&] { return !h.requestsFor(softRowDisplayID).empty(); }, 10));
        ASSERT_TRUE(discoveryHoldsTheDevice(h)) << "the device's preset is being asked about";
        if (offlineMode)
            EditorSessionViewAdapter(h.session).setOfflineMode(true);

        h.view().openOfflinePreset(PCM91PresetDocument{1, h.wallClock, h.wallClock, PCMProductID::pcm91, opened});
        ASSERT_EQ(h.s().effect()->name, "Offline Room");
        const auto assignments = h.s().softRowPresentation().presetAssignments.get();
        ASSERT_EQ(assignments.at(1), uint8_t(0xE1));
        ASSERT_EQ(h.s().softRowPresentation().customControlNames.get(), openedNames);
        const size_t heard = h.heard().size();
        h.advance(60);
        EXPECT_FALSE(discoveryHoldsTheDevice(h));
        EXPECT_EQ(h.s().softRowPresentation().presetAssignments.get(), assignments);
        EXPECT_EQ(h.s().softRowPresentation().customControlNames.get(), openedNames);
        if (offlineMode) {
            EXPECT_EQ(h.heard().size(), heard) << "a question reached the device in offline mode";
        }
    }
}

TEST(MetadataDiscovery, ADeclinedOptionalSlotIsRememberedAndNotAskedAgain)
{
    MappedDevice d;
    auto& h = d.h;
    // One range stays unanswered, so the next refresh is a full pass again.
    const PCMParameterKey silent{1, 0};
    h.device.unansweredRequests.insert({specificationID, silent.type, silent.offset});
    openAndRead(h);
    ASSERT_TRUE(awaitDiscovery(h));
    EXPECT_EQ(d.asked(d.placeholder), 1);
    // Every slot the map does not describe as live is optional; the device declines them all.
    const auto declined = d.declined({{silent.type, silent.offset}});
    ASSERT_TRUE(std::ranges::count(declined, d.placeholder));
    EXPECT_TRUE(h.logged(fmt::format("PCM declined {} unsupported optional Parameter Specification slot(s) for "
                                     "algorithm {}; they will be skipped on this route",
                                     declined.size(), d.algorithm)));

    h.device.unansweredRequests.clear();
    h.view().refreshParameterMetadata();
    ASSERT_TRUE(awaitDiscoveryEnd(h, 60));
    EXPECT_EQ(d.asked(silent), 2) << "a full pass";
    EXPECT_EQ(d.asked(d.placeholder), 1) << "the declined slot is not asked again";
    EXPECT_TRUE(h.logged(
        fmt::format("Skipped {} remembered unsupported optional Parameter Specification slot(s) for algorithm {}",
                    declined.size(), d.algorithm)));
}

TEST(MetadataDiscovery, APassCountsTheRememberedAndTheNewlyDeclinedSlots)
{
    // Which optional slots the device is asked for.
    std::vector<PCMParameterKey> optional;
    {
        MappedDevice probe;
        openAndRead(probe.h);
        ASSERT_TRUE(awaitDiscovery(probe.h));
        optional = probe.declined();
    }
    ASSERT_GE(optional.size(), 5u);
    // The device declines two of them at once, leaves three unanswered the first time and
    // declines them the next, and describes the rest.
    MappedDevice d;
    auto& h = d.h;
    for (size_t i = 5; i < optional.size(); ++i)
        d.describe(optional[i], "Spare", "Spare", 1);
    for (size_t i = 2; i < 5; ++i)
        h.device.unansweredRequests.insert({specificationID, optional[i].type, optional[i].offset});
    openAndRead(h);
    ASSERT_TRUE(awaitDiscovery(h));
    EXPECT_TRUE(h.logged(fmt::format("PCM declined 2 unsupported optional Parameter Specification slot(s) for "
                                     "algorithm {}; they will be skipped on this route",
                                     d.algorithm)));

    h.device.unansweredRequests.clear();
    h.view().refreshParameterMetadata();
    ASSERT_TRUE(awaitDiscoveryEnd(h, 60));
    EXPECT_TRUE(h.logged(fmt::format("Skipped 5 unsupported optional Parameter Specification slot(s) for algorithm {} "
                                     "(2 remembered, 3 newly declined)",
                                     d.algorithm)));
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(d.asked(optional[i]), i < 2 ? 1 : 2) << int(optional[i].type) << ":" << optional[i].offset;
}

} // namespace
} // namespace ostrel
