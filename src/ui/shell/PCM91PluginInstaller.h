#pragma once

#include "platform/AppPaths.h"
#include "platform/Published.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The plug-in builds the application can put where DAW hosts look for them. Only a VST3 build can
// lie beside the application on Linux, and only when it was built with it (the plug-in bundle
// under PlugIns/VST3); a row without its bundle says so and cannot be chosen.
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

    // A row's caption when the application has no bundle of its format.
    static constexpr const char* unavailableText = "Not included in this application build";
    // Why the install button cannot be used when no row has its bundle.
    static constexpr const char* nothingToInstallText =
        "This build of the application carries no plug-in, so there is nothing to install. The application "
        "that the Ostrel 91 installer puts in place carries the VST3 plug-in.";

    std::optional<std::filesystem::path> embeddedBundle(PCM91PluginFormat format) const;
    bool isAvailable(PCM91PluginFormat format) const;
    bool isAnyAvailable() const;
    std::filesystem::path destinationFolder(PCM91PluginFormat format) const;
    // True when the report is a failure (shown in orange).
    bool statusIsFailure() const { return status.get().find(':') != std::string::npos; }

    void install();

private:
    std::vector<std::filesystem::path> roots_;
    AppPaths paths_;
};

} // namespace ostrel
