#pragma once

#include <string>

namespace ostrel {

// What an editor control stands for among a plug-in's host parameters: a Soft Row position (0-9),
// the comparison snapshots or the ADJUST control.
struct PCM91PluginAutomationTarget {
    enum class Kind { softRow, snapshot, adjust };
    Kind kind = Kind::snapshot;
    int position = 0; // the Soft Row position of a softRow target

    static PCM91PluginAutomationTarget softRow(int position) { return {Kind::softRow, position}; }
    static PCM91PluginAutomationTarget snapshot() { return {Kind::snapshot, 0}; }
    static PCM91PluginAutomationTarget adjust() { return {Kind::adjust, 0}; }

    std::string text() const
    {
        switch (kind) {
        case Kind::softRow: return "softRow(" + std::to_string(position) + ")";
        case Kind::snapshot: return "snapshot";
        case Kind::adjust: return "adjust";
        }
        return "snapshot";
    }
    friend bool operator==(const PCM91PluginAutomationTarget&, const PCM91PluginAutomationTarget&) = default;
};

} // namespace ostrel
