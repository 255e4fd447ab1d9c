#pragma once

#include "protocol/PCMParameterType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSession;
class Ostrel91InstanceControl;
class Ostrel91AutomatedWrites;
class UserDefaults;

// What an editor control stands for among the host's parameters.
struct PCM91PluginAutomationTarget {
    enum class Kind { softRow, snapshot, adjust };
    Kind kind = Kind::snapshot;
    int position = 0; // the Soft Row position 0-9 of a softRow target

    static PCM91PluginAutomationTarget softRow(int position) { return {Kind::softRow, position}; }
    static PCM91PluginAutomationTarget snapshot() { return {Kind::snapshot, 0}; }
    static PCM91PluginAutomationTarget adjust() { return {Kind::adjust, 0}; }
    std::string text() const;
    friend bool operator==(const PCM91PluginAutomationTarget&, const PCM91PluginAutomationTarget&) = default;
};

// One Soft Row slot as the Go page lists it.
struct Ostrel91SoftRowSlot {
    int id = 0;
    uint8_t assignment = 0xFF;
    std::string displayName;
    bool labelIsDeviceConfirmed = false;
    bool builtFromDeviceMap = false;
    friend bool operator==(const Ostrel91SoftRowSlot&, const Ostrel91SoftRowSlot&) = default;
};

// Translates between the thirteen host parameters (0 snapshot, 1 adjust, 2 mix, 3-12 soft1 to
// soft10) and the device: host moves become device values for the session, the session's values
// become normalised host values. Only the instance that drives the device applies host values.
// Main thread only.
class Ostrel91Automation {
public:
    static constexpr int parameterCount = 13;
    static constexpr int snapshotCount = 24;

    using Report = std::function<void(int index, bool notifyHost, double value)>;
    using SlotSource = std::function<std::vector<Ostrel91SoftRowSlot>(EditorSession&)>;
    using SnapshotRecall = std::function<void(EditorSession&, int slot, double fadeDuration)>;

    Ostrel91Automation(std::shared_ptr<EditorSession> session, std::shared_ptr<Ostrel91InstanceControl> control,
                       std::shared_ptr<UserDefaults> defaults);

    void apply(int index, double value);
    void syncHostParameters();
    // One line per snapshot slot, an empty line for an empty slot.
    std::string snapshotNamesText() const;
    std::optional<int> hostParameterIndex(const PCM91PluginAutomationTarget& target);
    // After a project's state: the host follows the restored sound silently again.
    void forgetHostValues();

    Report report;
    SlotSource softRowSlots;
    SnapshotRecall recallSnapshot;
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
    std::optional<ControlTarget> controlTarget(int index);
    std::optional<ParameterTarget> parameterTarget(int index);
    std::optional<ParameterTarget> checkedParameter(PCMParameterType type, int offset);
    std::optional<Ostrel91SoftRowSlot> slotAt(int position);

    std::shared_ptr<EditorSession> session_;
    std::shared_ptr<Ostrel91InstanceControl> control_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<Ostrel91AutomatedWrites> writes_;
    std::array<std::optional<int>, parameterCount> lastAgreed_{};
    bool hasSynced_ = false;
};

// Stand-ins until the Go page's own slot list and the snapshot recall are on hand.
std::vector<Ostrel91SoftRowSlot> ostrel91SoftRowSlotsSeam(EditorSession& session);
void ostrel91RecallComparisonSnapshotSeam(EditorSession& session, int slot, double fadeDuration);

} // namespace ostrel
