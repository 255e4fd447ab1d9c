#pragma once

#include "editor/presentation/MIDIEndpointPickerItem.h"
#include "editor/presentation/PCM91DeviceDiagnostics.h"
#include "ui/CoalescedRefresh.h"

#include "ui/controls/PCM91Stepper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;
class UserDefaults;

// The Device section: the MIDI route to the VOR 91 and the session's addressing, start-up
// behaviour, the MD-BT01's reconnection, the Save Back warning and the diagnostics a support mail
// needs. Every value is the session's, its transport's or a setting; the page only shows and
// forwards them. Main thread only.
class DeviceView final : public juce::Component {
public:
    // The plug-in's page has only the routing and the diagnostics.
    DeviceView(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults, MainQueue& queue,
               bool showsApplicationSections);
    ~DeviceView() override;

    // The window hides the read status in its compact tier.
    void setShowsReadStatus(bool shows);

    // What a test or the accessibility layer reads and presses.
    using Stepper = PCM91Stepper;
    Stepper& deviceIDStepper();
    Stepper& channelStepper();
    Stepper& adjustStepper();
    juce::ComboBox& inputPicker() { return input_; }
    juce::ComboBox& outputPicker() { return output_; }
    juce::Button& copyLogButton() { return copyLog_; }
    juce::Button& testOutputButton() { return testOutput_; }
    juce::Button& readAutomaticallySwitch() { return readAutomatically_; }
    juce::Button& warnSwitch() { return warn_; }
    juce::ComboBox& layoutPicker() { return layout_; }
    juce::Button& reconnectMDBT01Button() { return bleReconnect_; }
    juce::String bluetoothStatusText() const { return bleStatus_.getText(); }
    // The system's MIDI failure, shown over the routing while there is one.
    const juce::Label& systemMIDIProblemNote() const { return systemMIDIProblem_; }
    const PCM91DeviceDiagnostics& diagnostics() const { return diagnostics_; }
    std::vector<std::string> logLines() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    class Content;
    class Diagnostics;
    void refresh();
    void refreshPickers();
    void choose(bool input);
    void testOutput();

    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<UserDefaults> defaults_;
    bool applicationSections_;
    bool showsReadStatus_ = true;
    std::vector<MIDIEndpointPickerItem> sources_;
    std::vector<MIDIEndpointPickerItem> destinations_;
    PCM91DeviceDiagnostics diagnostics_;

    juce::Viewport viewport_;
    std::unique_ptr<Content> content_;
    juce::ComboBox input_;
    juce::ComboBox output_;
    std::unique_ptr<Stepper> deviceID_;
    std::unique_ptr<Stepper> channel_;
    std::unique_ptr<Stepper> adjust_;
    juce::TextButton refreshEndpoints_{"Refresh endpoints"};
    juce::TextButton testOutput_{"Test MIDI Output on PCM display"};
    juce::ComboBox layout_;
    juce::ToggleButton readAutomatically_{"Read PCM automatically"};
    juce::ToggleButton bleAuto_{"Reconnect MD-BT01 automatically at startup and after connection loss"};
    juce::Label systemMIDIProblem_;
    juce::Label bleStatus_;
    juce::TextButton bleReconnect_{"Reconnect MD-BT01 now"};
    juce::ToggleButton warn_{"Warn before Save Back overwrites the loaded R0/R1 register"};
    juce::TextButton copyLog_{"Copy diagnostic log"};
    std::unique_ptr<Diagnostics> diagnosticsView_;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
