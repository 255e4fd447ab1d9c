/*
 * Works out when the frames of a fade go out and what each one holds, and keeps count of what was
 * sent. timing() fits a number of frames into the duration at the pace of the link, and
 * slotStart() spreads their starts evenly. After a frame has gone out, frameSent() counts it and
 * picks the next one, dropping those whose time has passed so that the last frame can still start
 * on time. frameEffect() computes the values in between. The watchdogs are plain deadlines, one
 * for each kind of sender, which expire by comparison with the clock.
 */
#include "editor/session/transitions/ScalarFades.h"

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/session/transitions/TransitionsHost.h"
#include "protocol/PCMParameterType.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ostrel {

namespace {

// Seconds between two messages and the name used in status texts. An unknown link gets the slower
// Bluetooth pace.
std::pair<double, std::string> linkPacing(MIDIOutputLinkKind kind)
{
    switch (kind) {
    case MIDIOutputLinkKind::wiredOrUSB: return {0.004, "DIN/USB MIDI link"};
    case MIDIOutputLinkKind::bluetooth: return {0.012, "Bluetooth MIDI link"};
    case MIDIOutputLinkKind::unknown: break;
    }
    return {0.012, "selected MIDI link"};
}

// Rounds to the nearest step, halves away from zero: from 10 to 20 at 0.25 gives 12.5 and so 13.
uint8_t interpolatedControl(uint8_t from, uint8_t to, double fraction)
{
    const double value = std::round(double(from) + (double(to) - double(from)) * fraction);
    return uint8_t(std::clamp(value, 0.0, 255.0));
}

} // namespace

ScalarFades::ScalarFades(SessionContext& context, TransitionsHost& host) : context_(context), host_(host) {}

// Example with an interval of 0.004 s and 10 messages: the slot is 0.005 s, a frame takes 0.05 s,
// and 0.045 s lie between its first and last message. Two frames need 0.095 s, so a fade of 0.05 s
// is stretched to 0.095 s with 2 rounds. A fade of 1 s has room for 20 rounds at most.
ScalarFadeTiming ScalarFades::timing(int messageCount, double duration) const
{
    const EditorSessionTimings& timings = context_.timings();
    // An infinite or NaN duration becomes 0, which means sending at once.
    double d = std::isfinite(duration) ? duration : 0.0;
    d = std::min(std::max(d, 0.0), EditorSessionPacing::longestScalarFade);
    const int n = std::max(messageCount, 1);
    const auto [linkInterval, description] = linkPacing(host_.linkKind());
    const double interval = std::max(timings.comparisonSnapshotMorphMessageIntervalOverride.value_or(linkInterval),
                                     EditorSessionPacing::scalarMessageIntervalFloor);

    ScalarFadeTiming timing;
    timing.messageInterval = interval;
    timing.linkDescription = description;
    if (d <= 0) {
        timing.rounds = 1;
        // n messages have n - 1 gaps, so a single message takes no time here.
        timing.maximumFrameWireDuration = interval * double(n - 1);
        return timing;
    }
    // The larger of 10 percent and 1 ms is added as reserve: 0.004 becomes 0.005, and 0.012
    // becomes 0.0132.
    const double slot = interval + 0.001 <= interval * 1.1 ? interval * 1.1 : interval + 0.001;
    const double asked = std::ceil(
        d / std::max(timings.comparisonSnapshotMorphFrameInterval, EditorSessionPacing::scalarMessageIntervalFloor));
    // At least 2 frames are wanted, but the configured maximum wins if it is lower. The cap is
    // applied before the conversion to int, so a large quotient cannot overflow.
    int rounds = int(std::min(std::max(asked, 2.0), double(timings.comparisonSnapshotMaximumMorphRounds)));
    rounds = std::max(rounds, 1);
    const double maxFrameWire = slot * double(n - 1);
    const double frameWire = slot * double(n);
    const double minSmooth = frameWire + maxFrameWire;
    const double effective = std::max(d, minSmooth);
    const double room = std::max(effective - maxFrameWire, 0.0);
    // The starts of the frames share the room before the last frame, and the first one starts at
    // 0, hence the + 1. The tolerance keeps a quotient that should be exactly 1 from being floored
    // to 0.
    const int fit = std::max(int(std::floor((room + EditorSessionPacing::scalarFadeFitTolerance) / frameWire)) + 1, 1);

    timing.rounds = fit < rounds ? fit : rounds;
    timing.requestedDuration = d;
    timing.effectiveDuration = effective;
    timing.maximumFrameWireDuration = maxFrameWire;
    timing.minimumSmoothDuration = minSmooth;
    timing.wireLimited = d < effective || fit < rounds;
    return timing;
}

double ScalarFades::slotStart(const ScalarFadeTiming& timing, int frame)
{
    if (timing.effectiveDuration <= 0)
        return 0;
    const double span = std::max(timing.effectiveDuration - timing.maximumFrameWireDuration, 0.0);
    if (timing.rounds < 2)
        return span;
    return span * double(std::max(frame - 1, 0)) / double(timing.rounds - 1);
}

int ScalarFades::nextFrame(int after, const ScalarFadeTiming& timing, Seconds startedAt, double frameWireTime)
{
    const int rounds = timing.rounds;
    if (after + 1 >= rounds)
        return rounds;
    const double elapsed = std::max(context_.now() - startedAt, 0.0);
    const double lastStart = slotStart(timing, rounds);
    // If the last frame took longer than planned, the next one is expected to be as slow.
    const double cost = std::max(timing.maximumFrameWireDuration, frameWireTime);
    // If no frame in between fits, the last one is next; it is never skipped, because it brings
    // the target.
    int next = std::max(rounds, after + 2);
    for (int k = after + 1; k <= rounds - 1; ++k) {
        const double start = slotStart(timing, k);
        if (start + timing.messageInterval < elapsed)
            continue; // its moment has passed
        if (std::max(elapsed + timing.messageInterval, start) + cost <= lastStart) {
            next = k;
            break;
        }
    }
    if (next > after + 1)
        context_.log(
            fmt::format("Fade skipped {} stale intermediate frame slot(s) to preserve its terminal wire deadline",
                        next - after - 1));
    return next;
}

// Returns nothing after the last frame, which tells the caller that the fade has sent everything.
// The frame is counted first, so the last one is in the tally too.
std::optional<ScalarFades::Next> ScalarFades::frameSent(const UUID& transition, int frame,
                                                        const std::vector<ComparisonSnapshotMorphMessage>& messages,
                                                        const ScalarFadeTiming& timing, Seconds startedAt,
                                                        Seconds frameStart)
{
    recordFrame(transition, messages);
    if (frame >= timing.rounds)
        return std::nullopt;
    const int next = nextFrame(frame, timing, startedAt, context_.now() - frameStart);
    return Next{next, nextFrameDelay(timing, startedAt, next)};
}

double ScalarFades::nextFrameDelay(const ScalarFadeTiming& timing, Seconds startedAt, int next) const
{
    const double due = startedAt + slotStart(timing, next);
    // A late frame still waits one message interval, so its first message keeps its distance from
    // the frame before.
    return std::max(due - context_.now(), timing.messageInterval);
}

// Decides by words in the section title and name whether a value may glide or must jump. A
// parameter without metadata counts as continuous.
bool ScalarFades::isContinuous(uint8_t type, int offset) const
{
    const auto& list = context_.parameterMetadata();
    const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
        return m.key.type == type && m.key.offset == offset;
    });
    if (entry == list.end())
        return true;
    // The space between title and name also lets " mode" and " link" match a name that begins with
    // that word.
    std::string words = entry->sectionTitle() + " " + entry->parameterName;
    std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* discrete : {" mode", "shape", "source", "trigger", "beat value", "tap duration", "tap average",
                                 " link", "switch", "polarity"})
        if (words.find(discrete) != std::string::npos)
            return false;
    return true;
}

// Begins with the target and puts back what has not arrived yet. Values that cannot glide stay at
// the start until the last frame, where fraction 1 returns the whole target. If one list is
// longer, its extra entries are not interpolated, and those of the target are in every frame.
PCMEffect ScalarFades::frameEffect(double fraction, const PCMEffect& from, const PCMEffect& to,
                                   const ParameterKeySet& allowed) const
{
    if (fraction >= 1.0)
        return to;
    PCMEffect frame = to;
    const auto moves = [&](PCMParameterType type, int offset) {
        return !allowed.empty() && allowed.count({rawValue(type), offset}) && isContinuous(rawValue(type), offset);
    };
    const size_t type1 = std::min(from.type1Parameters.size(), to.type1Parameters.size());
    for (size_t i = 0; i < type1; ++i) {
        const auto& s = from.type1Parameters[i];
        const auto& t = to.type1Parameters[i];
        if (s == t)
            continue;
        // A tempo value on either side has no absolute value to glide between, so it holds the
        // start.
        if (!s.tempoMode && !t.tempoMode && moves(PCMParameterType::patchable, int(i)))
            frame.type1Parameters[i] = PCMParameterValue::fromAbsoluteValue(
                interpolatedScalarValue(s.absoluteValue(), t.absoluteValue(), fraction));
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
            moves(PCMParameterType::nonPatchable, int(i)) ? interpolatedScalarValue(s, t, fraction) : s;
    }
    const size_t controls = std::min(from.customControls.size(), to.customControls.size());
    // Controls glide whether or not `allowed` names any keys; their other fields are the target's
    // from the first frame.
    for (size_t i = 0; i < controls; ++i)
        frame.customControls[i].lastValue =
            interpolatedControl(from.customControls[i].lastValue, to.customControls[i].lastValue, fraction);
    frame.adjust.lastValue = interpolatedControl(from.adjust.lastValue, to.adjust.lastValue, fraction);
    return frame;
}

void ScalarFades::recordFrame(const UUID& transition, const std::vector<ComparisonSnapshotMorphMessage>& messages)
{
    // Tallies of transitions that never ended are dropped now and then.
    if (!tallies_.count(transition) && tallies_.size() >= 16)
        tallies_.clear();
    auto& tally = tallies_[transition];
    tally.messages += int(messages.size());
    // An empty frame is not counted as a frame, but its transition still has an entry, so
    // logTally() can report 0 messages.
    if (messages.empty())
        return;
    for (const auto& message : messages)
        tally.bytes += int(message.data.size());
    tally.frames += 1;
}

// The entry is removed with the report, so a second call for the same transition logs nothing.
void ScalarFades::logTally(const UUID& transition, const std::string& label)
{
    const auto found = tallies_.find(transition);
    if (found == tallies_.end())
        return;
    const ScalarSendTally tally = found->second;
    tallies_.erase(found);
    std::string line = fmt::format("{} · sent {} scalar message{} ({} bytes)", label, tally.messages,
                                   tally.messages == 1 ? "" : "s", tally.bytes);
    if (tally.frames >= 2)
        line += fmt::format(" in {} Fade frames", tally.frames);
    context_.log(line);
}

// Every sender other than the snapshot morph shares the second deadline.
std::optional<Seconds>& ScalarFades::watchdog(Sender sender)
{
    return sender == Sender::snapshotMorph ? morphWatchdog_ : knownScalarWatchdog_;
}

const std::optional<Seconds>& ScalarFades::watchdog(Sender sender) const
{
    return sender == Sender::snapshotMorph ? morphWatchdog_ : knownScalarWatchdog_;
}

void ScalarFades::armWatchdog(Sender sender)
{
    // Arming again replaces the old deadline, so each message gets the full time.
    watchdog(sender) = context_.now() + context_.timings().scalarMessageCompletionTimeout;
}

void ScalarFades::endWatchdog(Sender sender)
{
    watchdog(sender).reset();
}

// A deadline that was never ended stops counting once its time is reached, so a lost completion
// cannot keep this true.
bool ScalarFades::mayBeSending(Sender sender) const
{
    const auto& until = watchdog(sender);
    return until && context_.now() < *until;
}

} // namespace ostrel
