#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The arithmetic and the frames of every scalar transition: how fast one message may go on the
// link, how many frames a Fade gets and when each is due, what each frame sounds like and which
// single-value messages take the device from one frame to the next.

namespace ostrel {

namespace {

constexpr double intervalFloor = 0.001;
constexpr double longestFade = 30.0;
constexpr double fitTolerance = 1e-7;

std::pair<double, std::string> linkPacing(MIDIOutputLinkKind kind)
{
    switch (kind) {
    case MIDIOutputLinkKind::wiredOrUSB: return {0.004, "DIN/USB MIDI link"};
    case MIDIOutputLinkKind::bluetooth: return {0.012, "Bluetooth MIDI link"};
    case MIDIOutputLinkKind::unknown: break;
    }
    return {0.012, "selected MIDI link"};
}

// Halves round away from zero, as std::round does; the result stays a 16-bit value.
uint16_t interpolated(uint16_t from, uint16_t to, double fraction)
{
    const double value = std::round(double(from) + (double(to) - double(from)) * fraction);
    return uint16_t(std::clamp(value, 0.0, 65535.0));
}

uint8_t interpolatedControl(uint8_t from, uint8_t to, double fraction)
{
    const double value = std::round(double(from) + (double(to) - double(from)) * fraction);
    return uint8_t(std::clamp(value, 0.0, 255.0));
}

} // namespace

ScalarFadeTiming EditorSession::scalarFadeTiming(int messageCount, double duration) const
{
    double d = std::isfinite(duration) ? duration : 0.0;
    d = std::min(std::max(d, 0.0), longestFade);
    const int n = std::max(messageCount, 1);
    const auto [linkInterval, description] = linkPacing(transport->selectedDestinationLinkKind());
    const double interval =
        std::max(timings.comparisonSnapshotMorphMessageIntervalOverride.value_or(linkInterval), intervalFloor);

    ScalarFadeTiming timing;
    timing.messageInterval = interval;
    timing.linkDescription = description;
    if (d <= 0) {
        timing.rounds = 1;
        timing.maximumFrameWireDuration = interval * double(n - 1);
        return timing;
    }
    const double slot = interval + 0.001 <= interval * 1.1 ? interval * 1.1 : interval + 0.001;
    const double asked = std::ceil(d / std::max(timings.comparisonSnapshotMorphFrameInterval, intervalFloor));
    int rounds = int(std::min(std::max(asked, 2.0), double(timings.comparisonSnapshotMaximumMorphRounds)));
    rounds = std::max(rounds, 1);
    const double maxFrameWire = slot * double(n - 1);
    const double frameWire = slot * double(n);
    const double minSmooth = frameWire + maxFrameWire;
    const double effective = std::max(d, minSmooth);
    const double room = std::max(effective - maxFrameWire, 0.0);
    const int fit = std::max(int(std::floor((room + fitTolerance) / frameWire)) + 1, 1);

    timing.rounds = fit < rounds ? fit : rounds;
    timing.requestedDuration = d;
    timing.effectiveDuration = effective;
    timing.maximumFrameWireDuration = maxFrameWire;
    timing.minimumSmoothDuration = minSmooth;
    timing.wireLimited = d < effective || fit < rounds;
    return timing;
}

double EditorSession::scalarFadeSlotStart(const ScalarFadeTiming& timing, int frame)
{
    if (timing.effectiveDuration <= 0)
        return 0;
    const double span = std::max(timing.effectiveDuration - timing.maximumFrameWireDuration, 0.0);
    if (timing.rounds < 2)
        return span;
    return span * double(std::max(frame - 1, 0)) / double(timing.rounds - 1);
}

int EditorSession::nextScalarFadeFrame(int after, const ScalarFadeTiming& timing, Seconds startedAt,
                                       double frameWireTime)
{
    const int rounds = timing.rounds;
    if (after + 1 >= rounds)
        return rounds;
    const double elapsed = std::max(mainQueue().now() - startedAt, 0.0);
    const double lastStart = scalarFadeSlotStart(timing, rounds);
    const double cost = std::max(timing.maximumFrameWireDuration, frameWireTime);
    int next = std::max(rounds, after + 2);
    for (int k = after + 1; k <= rounds - 1; ++k) {
        const double start = scalarFadeSlotStart(timing, k);
        if (start + timing.messageInterval < elapsed)
            continue; // its moment has passed
        if (std::max(elapsed + timing.messageInterval, start) + cost <= lastStart) {
            next = k;
            break;
        }
    }
    if (next > after + 1)
        log(fmt::format("Fade skipped {} stale intermediate frame slot(s) to preserve its terminal wire deadline",
                        next - after - 1));
    return next;
}

double EditorSession::scalarFadeNextFrameDelay(const ScalarFadeTiming& timing, Seconds startedAt, int next) const
{
    const double due = startedAt + scalarFadeSlotStart(timing, next);
    return std::max(due - mainQueue().now(), timing.messageInterval);
}

bool EditorSession::advanceScalarFadeFrame(const UUID& transitionID, int frame, const PCMEffect& frameEffect,
                                           Seconds frameStart,
                                           const std::vector<ComparisonSnapshotMorphMessage>& messages,
                                           ScalarFadeTiming timing, Seconds startedAt,
                                           std::function<void(EditorSession&, int next)> sendNext)
{
    // The device holds this frame now: the editor shows it, and its old display texts are gone.
    recordScalarSendFrame(transitionID, messages);
    setEffect(frameEffect);
    metadata.parameterDisplays.clear();
    parameterDisplayPresentation.raiseRevision();
    refreshDirtyState();
    if (frame >= timing.rounds)
        return false;
    const int next = nextScalarFadeFrame(frame, timing, startedAt, mainQueue().now() - frameStart);
    mainQueue().asyncAfter(scalarFadeNextFrameDelay(timing, startedAt, next),
                           [weak = weak_from_this(), next, sendNext = std::move(sendNext)] {
                               if (auto self = weak.lock())
                                   sendNext(*self, next);
                           });
    return true;
}

bool EditorSession::isContinuousScalarParameter(uint8_t type, int offset) const
{
    const auto& list = editorMetadata();
    const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
        return m.key.type == type && m.key.offset == offset;
    });
    if (entry == list.end())
        return true;
    std::string words = entry->sectionTitle() + " " + entry->parameterName;
    std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* discrete : {" mode", "shape", "source", "trigger", "beat value", "tap duration", "tap average",
                                 " link", "switch", "polarity"})
        if (words.find(discrete) != std::string::npos)
            return false;
    return true;
}

std::optional<ScalarWriteMetadata> EditorSession::scalarWriteMetadata(uint8_t algorithmID, uint8_t type,
                                                                      int offset) const
{
    if (offset < 0 || offset > 255)
        return std::nullopt;
    // The published metadata always describes the edited effect's algorithm.
    if (effect() && effect()->algorithmID == algorithmID) {
        for (const auto& entry : editorMetadata())
            if (entry.key.type == type && entry.key.offset == offset) {
                if (entry.cameFromDevice || entry.cameFromDeviceMap)
                    return ScalarWriteMetadata{entry.isActive(), entry.flags};
                break;
            }
    }
    const auto kind = pcmParameterTypeFromRaw(type);
    const auto map = deviceMap();
    if (!kind || !map)
        return std::nullopt;
    const auto parameter = map->parameter(algorithmID, *kind, uint8_t(offset));
    if (!parameter)
        return std::nullopt;
    const bool active = parameter->maximum != 0 && (parameter->flags & DeviceMapParameter::inactiveFlag) == 0 &&
                        !parameter->isUnknown();
    return ScalarWriteMetadata{active, parameter->flags};
}

EditorSession::ParameterKeySet EditorSession::scalarTransitionAllowedKeys(const PCMEffect& from,
                                                                          const PCMEffect& to) const
{
    ParameterKeySet allowed;
    for (const auto& entry : editorMetadata())
        if (entry.isActive())
            allowed.insert(entry.key);
    for (const PCMEffect* sound : {&from, &to})
        for (const auto& entry : EditorParameterMetadata::catalog(*sound, {}, {}))
            if (entry.isActive())
                allowed.insert(entry.key);
    // The device's own word on a parameter wins over the tables.
    for (const auto& [key, specification] : metadata.parameterSpecifications) {
        if (specification.flags & EditorParameterMetadata::inactiveFlag)
            allowed.erase(key);
        else
            allowed.insert(key);
    }
    return allowed;
}

PCMEffect EditorSession::scalarFadeFrameEffect(double fraction, const PCMEffect& from, const PCMEffect& to,
                                               const ParameterKeySet& allowed) const
{
    if (fraction >= 1.0)
        return to;
    PCMEffect frame = to;
    const auto moves = [&](PCMParameterType type, int offset) {
        return !allowed.empty() && allowed.count({rawValue(type), offset}) &&
               isContinuousScalarParameter(rawValue(type), offset);
    };
    const size_t type1 = std::min(from.type1Parameters.size(), to.type1Parameters.size());
    for (size_t i = 0; i < type1; ++i) {
        const auto& s = from.type1Parameters[i];
        const auto& t = to.type1Parameters[i];
        if (s == t)
            continue;
        if (!s.tempoMode && !t.tempoMode && moves(PCMParameterType::patchable, int(i)))
            frame.type1Parameters[i] =
                PCMParameterValue::fromAbsoluteValue(interpolated(s.absoluteValue(), t.absoluteValue(), fraction));
        else
            frame.type1Parameters[i] = s;
    }
    const size_t type2 = std::min(from.type2Parameters.size(), to.type2Parameters.size());
    for (size_t i = 0; i < type2; ++i) {
        const uint16_t s = from.type2Parameters[i];
        const uint16_t t = to.type2Parameters[i];
        if (s == t)
            continue;
        frame.type2Parameters[i] =
            moves(PCMParameterType::nonPatchable, int(i)) ? interpolated(s, t, fraction) : s;
    }
    const size_t controls = std::min(from.customControls.size(), to.customControls.size());
    for (size_t i = 0; i < controls; ++i)
        frame.customControls[i].lastValue =
            interpolatedControl(from.customControls[i].lastValue, to.customControls[i].lastValue, fraction);
    frame.adjust.lastValue = interpolatedControl(from.adjust.lastValue, to.adjust.lastValue, fraction);
    return frame;
}

std::vector<ComparisonSnapshotMorphMessage>
EditorSession::scalarFadeFrameMessages(const PCMEffect& from, const PCMEffect& to, PCMProductID product,
                                       const ParameterKeySet& allowed, bool forceAllTypeValues)
{
    // Live writes after a transition compare with what the device holds now, not before it.
    live_.forgetLastWrites();
    std::vector<ComparisonSnapshotMorphMessage> messages;
    const int device = deviceID();
    const auto writable = [&](PCMParameterType type, int offset) -> std::optional<ScalarWriteMetadata> {
        if (allowed.empty() || !allowed.count({rawValue(type), offset}))
            return std::nullopt;
        const auto write = scalarWriteMetadata(to.algorithmID, rawValue(type), offset);
        if (!write || !write->active)
            return std::nullopt;
        return write;
    };
    for (size_t i = 0; i < to.type1Parameters.size(); ++i) {
        const auto& value = to.type1Parameters[i];
        if (!forceAllTypeValues && i < from.type1Parameters.size() && from.type1Parameters[i] == value)
            continue;
        const auto write = writable(PCMParameterType::patchable, int(i));
        if (!write || (value.tempoMode && !(write->flags & EditorParameterMetadata::tempoLinkableFlag)))
            continue;
        messages.push_back({PCM91SysEx::parameterValueMessage(device, product, PCMParameterType::patchable, int(i),
                                                              value.tempoMode, value.messageValue()),
                            fmt::format("Type 1 #{}", i)});
    }
    for (size_t i = 0; i < to.type2Parameters.size(); ++i) {
        const uint16_t value = to.type2Parameters[i];
        if (!forceAllTypeValues && i < from.type2Parameters.size() && from.type2Parameters[i] == value)
            continue;
        if (!writable(PCMParameterType::nonPatchable, int(i)))
            continue;
        messages.push_back(
            {PCM91SysEx::parameterValueMessage(device, product, PCMParameterType::nonPatchable, int(i), false,
                                               PCMParameterValue::fromAbsoluteValue(value).messageValue()),
             fmt::format("Type 2 #{}", i)});
    }
    for (size_t i = 0; i < to.customControls.size(); ++i) {
        const uint8_t value = to.customControls[i].lastValue;
        if (i < from.customControls.size() && from.customControls[i].lastValue == value)
            continue;
        messages.push_back({PCM91SysEx::customControlValue(device, product, int(i), value),
                            fmt::format("Custom {}", i + 1)});
    }
    if (from.adjust.lastValue != to.adjust.lastValue)
        messages.push_back({PCM91SysEx::customControlValue(device, product, 4, to.adjust.lastValue), "ADJUST"});
    return messages;
}

std::vector<ComparisonSnapshotMorphMessage>
EditorSession::scalarFadeFrameMessages(const PCMEffect& from, const PCMEffect& to,
                                       const std::vector<PCMProductID>& products, const ParameterKeySet& allowed,
                                       bool forceAllTypeValues)
{
    std::vector<ComparisonSnapshotMorphMessage> all;
    for (const PCMProductID product : products) {
        auto some = scalarFadeFrameMessages(from, to, product, allowed, forceAllTypeValues);
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

std::vector<PCMProductID> EditorSession::refuseAlgorithmOnPCM90Route(const PCMEffect& sound, const std::string& label)
{
    const auto& c = routeProof;
    const bool proven =
        c.confirmedLiveProductForCreativeRandom && c.creativeRandomProductProofRouteKey == selectedRouteKey();
    if (sound.algorithmID >= 5) {
        if (proven && *c.confirmedLiveProductForCreativeRandom == PCMProductID::pcm90) {
            setErrorText("This effect uses a VOR 91-only algorithm, but the current MIDI route was identified as "
                         "PCM 90. " +
                         label + " was kept local.");
            return {};
        }
        return {PCMProductID::pcm91};
    }
    if (proven)
        return {*c.confirmedLiveProductForCreativeRandom};
    return {PCMProductID::pcm90, PCMProductID::pcm91};
}

} // namespace ostrel
