/*
 * Holds back the load of a register slot that the Library lists under a placeholder until the
 * device has been asked for the slot's name. One probe waits at a time, together with the load to
 * resume. Reply, Failure, time-out and failed send all end in answered, which closes the lane,
 * sets a one-time bypass for the slot and runs the load with the entry as listed then. A reply's
 * name must therefore be in the list before answered is called.
 */
#include "editor/session/library/RegisterNameProbes.h"

#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/LibraryScans.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// Only these two texts make a slot worth asking about; failureArrived writes the first of them
// into the list.
bool isPlaceholderRegisterName(const std::string& name)
{
    return name == "Empty register" || name == "Register slot";
}

} // namespace

RegisterNameProbes::RegisterNameProbes(SessionContext& context, DeviceLink& link, LibraryHost& host, MainQueue& queue,
                                       LibraryScans& scans)
    : context_(context), link_(link), host_(host), scans_(scans), lane_(queue, link.requestSend())
{
}

bool RegisterNameProbes::probe(const PCMLibraryPreset& preset, std::function<void(const PCMLibraryPreset&)> load)
{
    const std::string slot = preset.id();
    // A resumed load may come through here again. The bypass lets it pass once and is used up by
    // that, so a later load of the slot can be probed again; without it a slot still listed as a
    // placeholder would be asked about endlessly.
    if (bypassID_ == slot) {
        bypassID_.reset();
        return false;
    }
    // A probe of another slot is abandoned, its load not resumed.
    probe_.reset();
    lane_.close();
    if ((preset.bank != 9 && preset.bank != 10) || !isPlaceholderRegisterName(preset.name) || !link_.selectedSource() ||
        !link_.selectedDestination())
        return false;
    std::vector<uint8_t> request;
    try {
        request =
            PCM91SysEx::requestEffectInformation(context_.deviceID(), PCMProductID::pcm91, preset.bank, preset.program);
    } catch (const std::exception& error) {
        context_.log(std::string("Could not ask the PCM for a register name: ") + error.what());
        return false;
    }
    // Set before the lane starts, so a handler finds its slot awaited however early it is called.
    probe_ = Probe{slot, std::move(load)};
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    context_.log("Asking the PCM for the name of " + label + " before loading it");
    // The user waits on this load: 1.2 s from the send, whatever the output does meanwhile.
    DeviceRequestLane::Handlers on;
    on.sent = [this, label, count = request.size()](int) {
        context_.log(fmt::format("Sent Name of {} ({} bytes)", label, count));
    };
    // The load goes on after a time-out and after a failed send alike; only the failed send is
    // also shown as an error.
    on.failed = [this, slot](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            answered(slot, "no answer");
            return;
        }
        context_.showError(detail);
        context_.log("Send failed: " + detail);
        answered(slot, "the request could not be sent");
    };
    on.unconfirmed = [this, slot](int) { answered(slot, "no answer"); };
    lane_.start(std::move(request),
                {.sendConfirmationTimeout = context_.timings().verboseModeCommandTimeout,
                 .responseTimeout = context_.timings().registerNameProbeTimeout,
                 .attempts = 1,
                 .retriesFailedSends = false,
                 .answerWait = DeviceRequestLane::AnswerWait::fromSend},
                std::move(on));
    return true;
}

bool RegisterNameProbes::awaits(const std::string& slotID) const
{
    return probe_ && probe_->id == slotID;
}

void RegisterNameProbes::answered(const std::string& slotID, const std::string& detail)
{
    if (!awaits(slotID))
        return;
    lane_.close();
    // The load is moved out and the probe cleared before the load runs, because the load may start
    // a probe of its own.
    const auto load = std::move(probe_->load);
    probe_.reset();
    context_.log("Name of " + slotID + ": " + detail);
    const auto& presets = scans_.presetList();
    const auto it =
        std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) { return p.id() == slotID; });
    // A slot no longer in the list has no entry to load, and no bypass is left behind for it.
    if (it == presets.end())
        return;
    // A copy, since the load may change the list that the iterator points into.
    const PCMLibraryPreset current = *it;
    bypassID_ = slotID;
    if (load)
        load(current);
}

bool RegisterNameProbes::failureArrived(const PCMSysExHeader& header)
{
    // The header names no slot, so a Failure is taken as the answer only while a probe's lane is
    // open and the device ID is 127 or the session's own.
    if (!probe_ || !lane_.isOpen() || header.product != PCMProductID::pcm91 ||
        !(header.deviceID == 127 || header.deviceID == context_.deviceID()))
        return false;
    // Copied because answered clears the probe and still uses the slot ID afterwards.
    const std::string slot = probe_->id;
    scans_.presets().modify([&](auto& presets) {
        for (auto& preset : presets)
            if (preset.id() == slot && preset.name != "Empty register")
                preset.name = "Empty register";
    });
    answered(slot, "empty slot (Failure)");
    return true;
}

} // namespace ostrel
