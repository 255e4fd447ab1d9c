#pragma once

#include <optional>
#include <string>

namespace ostrel {

class EditorSessionView;

// What the connection bar shows, derived afresh from the session and its transport each time
// either announces a change: nothing of it is kept between refreshes.
struct PCM91ConnectionBarState {
    // The read dot.
    bool outputIsSelected = false;
    bool isReading = false;
    std::string dotDescription;
    std::string statusText;
    // The system's MIDI could not be opened: the whole cause with what to do. The bar then shows
    // a problem, never a ready route.
    std::optional<std::string> systemMIDIProblem;

    bool offline = false;
    std::string onlineTitle;         // "Online" / "Offline"
    std::string onlineAccessibility; // "Online" / "Offline mode on"
    std::string onlineHelp;

    bool liveEditEnabled = false;
    bool liveEdit = false;
    std::string liveEditHelp;
    bool followEnabled = false;
    bool follow = false;
    bool readEnabled = false;
    bool sendEnabled = false;

    bool overwriteEnabled = false;
    bool saveNativeEnabled = false;
    std::string storeTitle;
    bool storeEnabled = false;

    static PCM91ConnectionBarState of(const EditorSessionView& session);

    static constexpr const char* followHelp =
        "With PCM Control 3.4 Automation set to On, a front-panel preset recall is detected and its complete "
        "Current Edit Buffer is loaded automatically after the program settles. Matrix parameter changes follow as "
        "well.\n\nFor the ADJUST knob, set Control 3.2 Transmit to this app's MIDI channel and Control 3.5 Send "
        "\xe2\x86\x92 ADJUST to the same CC selected under Device (default: Mod Wheel / CC1).\n\nAlso select the "
        "PCM/MD-BT01 under Device \xe2\x86\x92 MIDI Input.";

    friend bool operator==(const PCM91ConnectionBarState&, const PCM91ConnectionBarState&) = default;
};

// "MIDI output selected, PCM read complete" and its three other forms; with a system MIDI
// problem, that the system's MIDI is unavailable.
std::string connectionReadStateDescription(bool outputIsSelected, bool isReading, bool systemMIDIProblem = false);

} // namespace ostrel
