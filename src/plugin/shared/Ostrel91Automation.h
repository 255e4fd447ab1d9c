#pragma once

#include "editor/presentation/PCM91PluginAutomationTarget.h"
#include "editor/presentation/SoftRowSlot.h"
#include "protocol/PCMParameterType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;
class Ostrel91InstanceControl;
class Ostrel91AutomatedWrites;
class UserDefaults;

// Translates between the thirteen host parameters (0 snapshot, 1 adjust, 2 mix, 3-12 soft1 to
// soft10) and the device: host moves become device values for the session, the session's values
// become normalised host values. Only the instance that drives the device applies host values.
// Main thread only.
class Ostrel91Automation {
public:
    static constexpr int parameterCount = 13;
    static constexpr int snapshotCount = 24;

    using Report = std::function<void(int index, bool notifyHost, double value)>;

    Ostrel91Automation(std::shared_ptr<EditorSessionView> session, std::shared_ptr<Ostrel91InstanceControl> control,
                       std::shared_ptr<UserDefaults> defaults);

    void apply(int index, double value);
    void syncHostParameters();
    // One line per snapshot slot, an empty line for an empty slot.
    std::string snapshotNamesText() const;
    std::optional<int> hostParameterIndex(const PCM91PluginAutomationTarget& target);
    // After a project's state: the host follows the restored sound silently again.
    void forgetHostValues();
    // Then, before the sync, the host parameters the project saved: each goes back to the host
    // silently and stays there, for the host restores the same values itself. One the restored
    // sound agrees with is agreed. One it does not agree with (a value the sound had not taken yet
    // when the host saved, or a target the sound cannot answer for) waits, and is applied once this
    // instance drives the device. The Snapshot saved is taken as agreed: the saved sound is the one
    // that followed it, and recalling it again would undo what was edited since.
    void restoreHostValues(const std::vector<std::optional<double>>& saved);

    // What the host's parameters hold, as far as this instance knows: each host move and each value
    // reported to the host. The project keeps them, so the host reads them back when it reopens.
    const std::array<std::optional<double>, parameterCount>& hostValues() const { return hostValues_; }
    // A host value no sound has taken yet: the sync leaves the host's value as it is.
    bool isPending(int index) const { return pending_[static_cast<size_t>(index)]; }
    // Runs when a known host value changed, so the project's state follows.
    std::function<void()> hostValuesChanged;

    Report report;
    // Developer output of the fake-transport switch; empty: none.
    std::function<void(const std::string&)> developerOutput;

    const std::array<std::optional<int>, parameterCount>& lastAgreed() const { return lastAgreed_; }
    bool hasSynced() const { return hasSynced_; }

private:
    struct ControlTarget {
        int control; // 0-3 custom, 4 ADJUST
        int low;
        int high;
    };
    struct ParameterTarget {
        PCMParameterType type;
        int offset;
        int maximum;
    };
    // What the sound holds for a host parameter: in device units, and as the host's value.
    struct SoundValue {
        int agreed;
        double normalised;
    };
    std::optional<SoundValue> soundValue(int index);
    // The device value a host value of parameter 1 to 12 stands for; none while it has no target.
    std::optional<int> deviceValue(int index, double value);
    int activeSnapshotNumber() const;
    std::optional<ControlTarget> controlTarget(int index);
    std::optional<ParameterTarget> parameterTarget(int index);
    std::optional<ParameterTarget> checkedParameter(PCMParameterType type, int offset);
    std::optional<SoftRowSlot> slotAt(int position) const;
    std::optional<EditorParameterMetadata> slotMetadata(const SoftRowSlot& slot) const;

    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<Ostrel91InstanceControl> control_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<Ostrel91AutomatedWrites> writes_;
    void setHostValue(int index, double value);

    std::array<std::optional<int>, parameterCount> lastAgreed_{};
    std::array<std::optional<double>, parameterCount> hostValues_{};
    std::array<bool, parameterCount> pending_{};
    // The Snapshot the sound had active at the last sync (its number, 0 for none): the host hears
    // of the Snapshot only when that changes, so a host's Off, or the Snapshot a project saved,
    // stays on the host while the same Snapshot stays active.
    std::optional<int> lastSeenSnapshot_;
    // The Snapshot a host move recalled (its number), until the active Snapshot next changes:
    // when that change is this recall arriving, it is the host's own doing, and the host may have
    // moved on since to a slot that recalls nothing.
    std::optional<int> hostRecall_;
    bool hasSynced_ = false;
};

// The Soft Row slots as the Go page lists them: the device map's slots of the loaded factory
// preset when it is the current algorithm's, else those of the Soft Row state the session holds.
std::vector<SoftRowSlot> ostrel91SoftRowSlots(EditorSessionView& session);

} // namespace ostrel
