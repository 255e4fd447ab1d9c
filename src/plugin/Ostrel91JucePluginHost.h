#pragma once

namespace ostrel {

// Installs the process's plug-in host for the shared side once, on the message thread: the JUCE
// message thread as its main queue, the user's XDG folders and the process's name and switches.
// It is taken down again when JUCE shuts down after the last instance.
void ostrel91InstallJucePluginHost();

} // namespace ostrel
