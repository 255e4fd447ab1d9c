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
    const bool known = sentValues_.refusedValueIsKnown(now, window);
    const std::vector<SentValue> back = sentValues_.valuesBefore(now, window);
    std::vector<std::pair<SentValue, PCMParameterValue>> shownAs; // each value back, and the value it went as
    for (const auto& value : back)
        if (const auto open = sentValues_.openValue(value.key, now, window))
            shownAs.emplace_back(value, *open);
    sentValues_.clear();
    forgetLastWrites();
    std::vector<std::string> names;
    for (const auto& [value, open] : shownAs)
        names.push_back(valueName(value.key));
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i)
        joined += (i ? ", " : "") + names[i];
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
                if (value.key.kind != SentValueKey::Kind::control)
                    host_.refreshDisplay({value.key.kind == SentValueKey::Kind::type1
                                              ? rawValue(PCMParameterType::patchable)
                                              : rawValue(PCMParameterType::nonPatchable),
                                          value.key.index},
                                         value.value);
        }
    }
    if (names.size() == 1) {
        context_.showError("PCM refused the new value of " + joined + "; the editor shows the value the PCM kept.");
    } else {
        context_.showError("PCM refused one of the new values of " + joined +
                           "; the editor shows the values the PCM holds.");
    }
    context_.log("PCM refused a live value write of " + joined);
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
