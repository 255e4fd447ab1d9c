#pragma once

#include "platform/AppPaths.h"
#include "platform/Published.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The plug-in builds the application can put where DAW hosts look for them. Here only the VST3
// build exists; the Audio Unit and AAX rows say they are not available on Linux.
enum class PCM91PluginFormat { audioUnit, vst3, aax };

std::string displayName(PCM91PluginFormat format);
std::string hostsLine(PCM91PluginFormat format);
std::string scopeLabel(PCM91PluginFormat format);

// The installer sheet's model: the choices, the work and its report. The VST3 bundle is copied
// into ~/.vst3 whole and then takes the old copy's place, so a failure leaves the old one as it
// was. Choices are not stored: each new installer starts afresh. Main thread only; install()
// returns when all work is done.
class PCM91PluginInstaller final : public ObservableObject {
public:
    // `roots`: the application's resource folders, in search order; each may hold
    // PlugIns/VST3/Ostrel 91.vst3.
    PCM91PluginInstaller(std::vector<std::filesystem::path> roots, AppPaths paths);

    Published<bool> installVST3{this, true};
    Published<bool> isInstalling{this, false};
    Published<std::string> status{this, "Select the formats to install."};

    static constexpr const char* unavailableText = "not available on Linux.";

    std::optional<std::filesystem::path> embeddedBundle(PCM91PluginFormat format) const;
    bool isAvailable(PCM91PluginFormat format) const;
    std::filesystem::path destinationFolder(PCM91PluginFormat format) const;
    // True when the report is a failure (shown in orange).
    bool statusIsFailure() const { return status.get().find(':') != std::string::npos; }

    void install();

private:
    std::vector<std::filesystem::path> roots_;
    AppPaths paths_;
};

} // namespace ostrel
