#include "editor/session/live/LiveEdits.h"

#include "editor/session/core/EditorSessionTimings.h"
#include "editor/session/live/LiveHost.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

// The device answers a value it takes with nothing and one it refuses with a Failure that names no
// message. A live value is the device's to refuse until the reply lane's quiet interval after its
// send; the editor then shows again what the device kept.

namespace ostrel {

namespace {

std::string joinedNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i)
        joined += (i ? ", " : "") + names[i];
    return joined;
}

// The parameter a value sets; none for a control.
std::optional<PCMParameterKey> parameterKey(const SentValueKey& key)
{
    switch (key.kind) {
    case SentValueKey::Kind::type1: return PCMParameterKey{rawValue(PCMParameterType::patchable), key.index};
    case SentValueKey::Kind::type2: return PCMParameterKey{rawValue(PCMParameterType::nonPatchable), key.index};
    case SentValueKey::Kind::control: break;
    }
    return std::nullopt;
}

} // namespace

double LiveEdits::refusalWindow() const
{
    return metadataReplyQuietInterval(context_.timings());
}

void LiveEdits::sendValue(std::vector<uint8_t> message, const std::string& label, const PCMParameterValue& before,
                          std::function<void()> done)
{
    std::optional<SentValues::Number> number;
    if (!link_.isOffline())
        if (const auto value = SentValues::decode(message)) {
            sentValues_.forgetTaken(context_.now(), refusalWindow());
            number = sentValues_.sent(*value, before, context_.now());
        }
    host_.sendValue(
        std::move(message), label,
        [this, number, done] {
            if (number)
                sentValues_.completed(*number, context_.now());
            if (done)
                done();
        },
        [this, number, done] {
            // The output did not take it: the device never heard it.
            if (number)
                sentValues_.unsent(*number);
            if (done)
                done();
        });
}

bool LiveEdits::valueMayBeRefused() const
{
    return valuesGoingBack_ > 0 || context_.now() < valuesBackOpenUntil_ ||
           sentValues_.mayBeRefused(context_.now(), refusalWindow());
}

std::string LiveEdits::valueName(const SentValueKey& key) const
{
    if (key.kind == SentValueKey::Kind::control)
        return key.index == PCMCustomControl::adjustID ? std::string("ADJUST")
                                                       : fmt::format("Custom Control {}", key.index + 1);
    const uint8_t type = key.kind == SentValueKey::Kind::type1 ? rawValue(PCMParameterType::patchable)
                                                               : rawValue(PCMParameterType::nonPatchable);
    const auto& list = context_.parameterMetadata();
    const auto entry = std::find_if(list.begin(), list.end(), [&](const EditorParameterMetadata& m) {
        return m.key.type == type && m.key.offset == key.index;
    });
    if (entry == list.end() || entry->parameterName.empty())
        return SentValues::label(key);
    const size_t first = entry->rowName.find_first_not_of(" \t");
    const std::string row = first == std::string::npos
                                ? std::string()
                                : entry->rowName.substr(first, entry->rowName.find_last_not_of(" \t") - first + 1);
    return row.empty() ? entry->parameterName : entry->parameterName + " \u00B7 " + row;
}

bool LiveEdits::failureReplyArrived(PCMProductID product, bool addressesUs)
{
    if (!valueMayBeRefused())
        return false;
    if (product != link_.wireProduct() || !addressesUs) {
        context_.log("Ignored PCM Failure for another product/device during a live value write");
        return true;
    }
    const Seconds now = context_.now();
    const double window = refusalWindow();
    if (valuesGoingBack_ > 0 || now < valuesBackOpenUntil_) {
        // A value sent back was refused as well: what the device holds is no longer known.
        valuesGoingBack_ = 0;
        valuesBackOpenUntil_ = -1e300;
        sentValues_.clear();
        link_.setOfflineSoundAwaitsSend(true);
        context_.showError("PCM also refused the values sent back after a refused edit; the editor cannot tell "
                           "what it holds. Send to PCM puts the whole sound into the PCM.");
        context_.log("Live value write: the PCM refused a value sent back too; its sound is not known");
        return true;
    }
    // A value that went twice in a row stays whichever of the two was refused: the other was taken.
    std::vector<std::string> heldAnyway;
    for (const auto& key : sentValues_.sentKeys())
        if (sentValues_.heldWhicheverRefused(key, now, window)) {
            heldAnyway.push_back(valueName(key));
            sentValues_.forget(key);
        }
    if (!heldAnyway.empty() && !sentValues_.mayBeRefused(now, window)) {
        sentValues_.clear();
        context_.log("PCM refused one of two equal values of " + joinedNames(heldAnyway) +
                     "; it holds that value either way");
        return true;
    }
    const bool known = sentValues_.refusedValueIsKnown(now, window);
    const std::vector<SentValue> back = sentValues_.valuesBefore(now, window);
    std::vector<std::pair<SentValue, PCMParameterValue>> shownAs; // each value back, and the value it went as
    // Values back of a parameter being dragged: the editor shows its value from before the drag,
    // and the drag's end writes its last value again.
    std::vector<SentValue> dragged;
    for (const auto& value : back) {
        if (const auto key = parameterKey(value.key); key && hasCurrentGesture(*key))
            dragged.push_back(value);
        else if (const auto open = sentValues_.openValue(value.key, now, window))
            shownAs.emplace_back(value, *open);
    }
    sentValues_.clear();
    forgetLastWrites();
    for (const auto& value : dragged)
        if (const auto key = parameterKey(value.key))
            heldAfterPreviews_[std::pair(key->type, key->offset)] = value.value;
    std::vector<std::string> names;
    for (const auto& [value, open] : shownAs)
        names.push_back(valueName(value.key));
    std::vector<std::string> draggedNames;
    for (const auto& value : dragged)
        draggedNames.push_back(valueName(value.key));
    // The editor takes what the device kept, where it still shows the value that went; where the
    // editor moved on, its newer value goes to the device anyway.
    std::vector<SentValue> reverted;
    if (const auto& shown = context_.effect()) {
        PCMEffect held = *shown;
        for (const auto& [value, open] : shownAs)
            if (SentValues::valueIn(held, value.key) == open) {
                SentValues::set(held, value);
                reverted.push_back(value);
            }
        if (held != *shown) {
            const PCMEffect before = *shown;
            host_.valuesRefused(before, held);
            for (const auto& value : reverted)
                if (const auto key = parameterKey(value.key))
                    host_.refreshDisplay(*key, value.value);
        }
    }
    if (!names.empty()) {
        const std::string all = joinedNames([&] {
            auto every = names;
            every.insert(every.end(), draggedNames.begin(), draggedNames.end());
            return every;
        }());
        if (names.size() + draggedNames.size() == 1)
            context_.showError("PCM refused the new value of " + all + "; the editor shows the value the PCM kept.");
        else
            context_.showError("PCM refused one of the new values of " + all +
                               "; the editor shows the values the PCM holds.");
        context_.log("PCM refused a live value write of " + all);
    } else if (!draggedNames.empty()) {
        const std::string all = joinedNames(draggedNames);
        context_.showError("PCM refused a value of " + all +
                           " during the drag; the value the drag ends with goes to the PCM at its end.");
        context_.log("PCM refused a drag preview of " + all);
    }
    reverted.insert(reverted.end(), dragged.begin(), dragged.end());
    if (known)
        return true;
    // Which of several values was refused cannot be told: each goes back to the value the device
    // held before, so that it holds what the editor shows.
    for (const auto& value : reverted) {
        std::vector<uint8_t> message;
        try {
            message = SentValues::message(value, context_.deviceID(), link_.wireProduct());
        } catch (const std::exception& error) {
            context_.log("Could not send " + SentValues::label(value.key) + " back: " + error.what());
            continue;
        }
        ++valuesGoingBack_;
        const auto wentBack = [this] {
            valuesGoingBack_ = std::max(valuesGoingBack_ - 1, 0);
            valuesBackOpenUntil_ = std::max(valuesBackOpenUntil_, context_.now() + refusalWindow());
        };
        host_.sendValue(std::move(message), SentValues::label(value.key) + " back", wentBack, wentBack);
    }
    return true;
}

} // namespace ostrel
