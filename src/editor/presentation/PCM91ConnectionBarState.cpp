/*
 * Takes a snapshot of the session and its transport and turns it into the connection bar's texts
 * and enabled flags. The inputs are read once at the top, and nearly every flag combines them: a
 * control that talks to the PCM needs the matching MIDI endpoint and online mode. Nothing is
 * written back to the session.
 */
#include "editor/presentation/PCM91ConnectionBarState.h"

#include "editor/session/EditorSessionView.h"
#include "midi/AnyPCM91Transport.h"

namespace ostrel {

std::string connectionReadStateDescription(bool outputIsSelected, bool isReading, bool systemMIDIProblem)
{
    // Comes first because the selection and read state mean little without system MIDI.
    if (systemMIDIProblem)
        return "The system's MIDI is unavailable: nothing can be read or sent";
    return std::string(outputIsSelected ? "MIDI output selected" : "MIDI output unavailable") + ", " +
           (isReading ? "reading PCM" : "PCM read complete");
}

PCM91ConnectionBarState PCM91ConnectionBarState::of(const EditorSessionView& session)
{
    // The const is cast away only to reach the transport. Callers hand over a const session, so
    // use the transport here for queries only.
    auto& transport = const_cast<EditorSessionView&>(session).transport();
    const bool source = transport.selectedSourceID().has_value();
    const bool destination = transport.selectedDestinationID().has_value();
    const bool offline = session.offlineMode();
    const bool effect = session.effect().has_value();
    const bool reading = session.isReadingCurrentBuffer();

    PCM91ConnectionBarState s;
    s.outputIsSelected = destination;
    s.isReading = reading;
    s.systemMIDIProblem = transport.systemMIDIUnavailableReason();
    s.dotDescription = connectionReadStateDescription(destination, reading, s.systemMIDIProblem.has_value());
    s.statusText = transport.statusText();
    s.offline = offline;
    s.onlineTitle = offline ? "Offline" : "Online";
    s.onlineAccessibility = offline ? "Offline mode on" : "Online";
    s.onlineHelp = offline ? "OFFLINE \xc2\xb7 Nothing is sent to the PCM. Factory presets come from the device map, "
                             "R0/R1 from the offline banks, and Store fills those banks. Save Offline Project Ctrl+P, "
                             "Open Alt+Ctrl+P. Click to go online."
                           : "ONLINE \xc2\xb7 Click to work offline: prepare sounds and the R0/R1 banks without the PCM.";
    // The cause goes in front and the usual help stays below it, after a blank line. This must
    // follow the assignment of `onlineHelp`, which would otherwise overwrite it.
    if (s.systemMIDIProblem)
        s.onlineHelp = *s.systemMIDIProblem + "\n\n" + s.onlineHelp;
    // Enabled and switched on are separate: offline, the control is disabled but still shows the
    // session's setting.
    s.liveEditEnabled = !offline;
    s.liveEdit = session.onlineEditing();
    s.liveEditHelp = session.offlineSoundAwaitsSend()
                         ? "Offline sound: the PCM runs another sound, so edits stay in the editor until Send to PCM; "
                           "then Live Edit sends each change again."
                         : "When enabled, each parameter change is sent immediately to the PCM. When disabled, edits "
                           "remain offline until Send to PCM.";
    // Following only listens, so an input is enough. Reading also needs an output, and waits while
    // another read is running.
    s.followEnabled = source && !offline;
    s.follow = session.followHardwareChanges();
    s.readEnabled = source && destination && !reading && !offline;
    s.sendEnabled = effect && destination && !offline;
    s.overwriteEnabled = session.confirmedLoadedRegisterPreset().has_value() && destination && !offline;
    // Saving to a file involves no MIDI, so a loaded effect is enough, online or offline.
    s.saveNativeEnabled = effect;
    s.storeTitle = offline ? "Store in Offline R0/R1\xe2\x80\xa6" : "Store in R0/R1\xe2\x80\xa6";
    // Offline, the store goes to the offline banks and needs no output; online it does.
    s.storeEnabled = effect && (destination || offline);
    return s;
}

} // namespace ostrel
