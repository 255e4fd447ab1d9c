/*
 * Carries out an install without a window. run lets plan turn the arguments into a payload folder
 * and a list of targets, which writes nothing, then hands both to OstrelInstaller and turns its
 * report or exception into output and an exit code.
 */
#include "installer/engine/CommandLineInstall.h"

#include <algorithm>
#include <ostream>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// Resolves against the current directory: from /tmp, "out" becomes "/tmp/out". The folder need not
// exist, and on failure the text is used as written instead of throwing.
fs::path absolutePath(const std::string& text)
{
    std::error_code ec;
    auto path = fs::absolute(fs::path(text), ec);
    return ec ? fs::path(text) : path;
}

} // namespace

CommandLineInstall::Plan CommandLineInstall::plan(const InstallerCommandLine& commandLine, const fs::path& ownPayload,
                                                  const fs::path& home)
{
    Plan plan;
    const auto payload = commandLine.value("--payload");
    plan.payload = payload ? absolutePath(*payload) : ownPayload;

    std::vector<Component> components;
    if (const auto only = commandLine.value("--only")) {
        // Pieces are taken as written: " vst3" names nothing and is passed over.
        size_t start = 0;
        // `<=` lets an empty last piece through, which names nothing. Order and repeats are kept:
        // "vst3,app" plans the plug-in first, and "app,app" plans two targets.
        while (start <= only->size()) {
            // min turns npos into the text's length, so the last piece ends the loop. For
            // "app,vst3" the commas are 3 and 8, the pieces "app" and "vst3", and start goes 0, 4,
            // 9.
            const auto comma = std::min(only->find(',', start), only->size());
            if (const auto component = componentFromRawValue(std::string_view(*only).substr(start, comma - start)))
                components.push_back(*component);
            start = comma + 1;
        }
    } else {
        // Everything this system can run; the Audio Unit and AAX builds only when named.
        std::copy_if(allComponents.begin(), allComponents.end(), std::back_inserter(components), isAvailable);
    }

    for (const auto component : components) {
        // The option is named after the component, so vst3 reads "--vst3". A folder given for a
        // component that was not selected has no effect.
        const auto folder = commandLine.value("--" + std::string(rawValue(component)));
        plan.targets.push_back({component, folder ? absolutePath(*folder) : defaultFolder(component, home)});
    }
    return plan;
}

int CommandLineInstall::run(const InstallerCommandLine& commandLine, const fs::path& ownPayload,
                            const InstallLocations& locations, std::shared_ptr<const InstallerSystem> system,
                            std::ostream& out, std::ostream& err)
{
    const auto planned = plan(commandLine, ownPayload, locations.home);
    const OstrelInstaller installer(planned.payload, locations, std::move(system));
    try {
        // The callback discards the strings it is given; `out` gets only the finished report, and
        // nothing if install throws.
        const auto report = installer.install(planned.targets, false, false, [](const std::string&) {});
        for (const auto& line : report.lines)
            out << line << '\n';
        out.flush();
        return 0;
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        err.flush();
        return 1;
    }
}

} // namespace ostrel
