/*
 * Decides from the arguments how the installer starts and looks up the values of its options.
 * Nothing is parsed ahead: each query searches the argument list again, so there is no state to
 * keep in step. start() ranks the modes as help, install, snapshot and window, and the first that
 * applies wins.
 */
#include "installer/engine/InstallerCommandLine.h"

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

// The options that take the next argument as their value.
constexpr std::array<std::string_view, 7> valueOptions{"--snapshot", "--payload", "--only", "--app",
                                                       "--au",       "--vst3",    "--aax"};

// start() relies on this list to step over values. An option that takes a value but is not listed
// would have a following "--help" read as a request for the usage.
bool takesValue(std::string_view argument)
{
    return std::find(valueOptions.begin(), valueOptions.end(), argument) != valueOptions.end();
}

} // namespace

std::optional<std::string> InstallerCommandLine::value(std::string_view option) const
{
    const auto first = std::find(arguments.begin(), arguments.end(), option);
    // With "--app /a --app /b" the result is "/a". An option at the very end has no value, and the
    // same "none" is returned as when it is absent.
    if (first == arguments.end() || first + 1 == arguments.end())
        return std::nullopt;
    return *(first + 1);
}

bool InstallerCommandLine::contains(std::string_view option) const
{
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

InstallerStart InstallerCommandLine::start() const
{
    // A request for the usage wins, so that asking for help never installs anything. "--help"
    // given as the value of another option (a folder of that name) is not one.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--help")
            return InstallerStart::help;
        // In "--app --help --install" the step over "--help" leaves no request for the usage, so
        // the install starts.
        if (takesValue(arguments[i]))
            ++i;
    }
    if (contains("--install"))
        return InstallerStart::install;
    // "--snapshot" as the last argument has no file to write to, so the window opens instead.
    if (value("--snapshot"))
        return InstallerStart::snapshot;
    return InstallerStart::window;
}

std::string InstallerCommandLine::usage()
{
    return "Usage: ostrel91-installer [--install [--payload FOLDER] [--only COMPONENTS]\n"
           "                                    [--app FOLDER] [--au FOLDER] [--vst3 FOLDER] [--aax FOLDER]]\n"
           "       ostrel91-installer --snapshot FILE\n"
           "       ostrel91-installer --help\n"
           "\n"
           "Installs the Ostrel 91 application and its plug-ins. Without options it opens the installer window.\n"
           "\n"
           "  --install          install without a window; exit status 0 on success, 1 on failure\n"
           "  --payload FOLDER   with --install: take the bundles from FOLDER instead of the installer's own\n"
           "                     \"Payload\" folder\n"
           "  --only COMPONENTS  with --install: install only these components, comma-separated, in this\n"
           "                     order: app, au, vst3, aax (without it: app and vst3)\n"
           "  --app FOLDER       with --install: destination folder of the application (~/.local/lib)\n"
           "  --au FOLDER        with --install: destination folder of the Audio Unit plug-in (not on Linux)\n"
           "  --vst3 FOLDER      with --install: destination folder of the VST3 plug-in (~/.vst3)\n"
           "  --aax FOLDER       with --install: destination folder of the AAX plug-in (not on Linux)\n"
           "  --snapshot FILE    render the installer window into the PNG file FILE and exit\n"
           "  --help             print this text and exit\n";
}

} // namespace ostrel
