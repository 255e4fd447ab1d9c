/*
 * Checks a whole install first and then carries it out. install() goes through the targets, throws
 * at the first obstacle and collects each disk change as a step that holds its own copies of the
 * paths and texts it needs. Once every target has passed, the steps run in order, and an exception
 * from one ends the run. The checks lean on canWrite(), canReplace() and olderCopies(), which read
 * the disk and ask the system object about folder rights but change nothing.
 */
#include "installer/engine/OstrelInstaller.h"

#include "installer/engine/DesktopEntry.h"
#include "installer/engine/InstallError.h"
#include "installer/engine/InstallFolder.h"
#include "platform/FileIO.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <system_error>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself without following it, so a link whose target is gone still counts as
// present.
bool existsHere(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The same folder, also when reached through a link or spelled another way.
bool sameFolder(const fs::path& a, const fs::path& b)
{
    // The text comparison comes first because it also works for folders that do not exist yet;
    // equivalent() reports an error for those, which counts as different.
    if (OstrelInstaller::standardised(a) == OstrelInstaller::standardised(b))
        return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Each character gives exactly one character, so the length stays the same; dawNamesAmong() relies
// on that when it uses a position in one spelling to index the other. Only ASCII letters are
// lowered: "Bitwig-Studio" becomes "bitwig studio".
std::string foldedName(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_')
            out += ' ';
        else if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else
            out += c;
    }
    return out;
}

std::string readPayloadText(const fs::path& file, std::string_view name)
{
    std::error_code ec;
    auto text = readFileText(file, ec, uintmax_t(16) << 20);
    if (!text)
        throw InstallError::missingPayload(name);
    return *text;
}

// One stage of an install, run in order once everything has been checked.
struct InstallStep {
    // Passed to the progress callback just before the work starts.
    std::string label;
    std::function<void()> work;
};

} // namespace

OstrelInstaller::OstrelInstaller(fs::path payload, InstallLocations locations,
                                 std::shared_ptr<const InstallerSystem> system)
    : payload_(std::move(payload)), locations_(std::move(locations)), system_(std::move(system))
{
}

// dawNamesAmong() takes the first match in this order. "Logic Pro X" is therefore met through
// "Logic Pro", and its " X" is carried over from the program's own name.
const std::vector<std::string>& OstrelInstaller::dawNames()
{
    static const std::vector<std::string> names{"Pro Tools",     "Pro Tools Developer",
                                                "Logic Pro",     "Logic Pro X",
                                                "GarageBand",    "Ableton Live",
                                                "Live",          "REAPER",
                                                "Cubase",        "Nuendo",
                                                "Studio One",    "Digital Performer",
                                                "Bitwig Studio", "Luna"};
    return names;
}

fs::path OstrelInstaller::payloadPath(Component component) const
{
    return payload_ / bundleName(component);
}

std::string OstrelInstaller::payloadVersion() const
{
    return installedVersion(payloadPath(Component::app)).value_or("?");
}

uint64_t OstrelInstaller::payloadSize(Component component) const
{
    uint64_t total = 0;
    std::error_code ec;
    // Linked folders are not entered by default, and an error while walking ends the loop with the
    // sum so far.
    for (fs::recursive_directory_iterator it(payloadPath(component), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        // is_regular_file() follows links, so a link to a file has to be ruled out separately or
        // its target's size would be added.
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
            const auto size = it->file_size(sizeError);
            // On failure file_size() returns the largest possible number, which must not reach the
            // total.
            if (!sizeError)
                total += size;
        }
    }
    return total;
}

std::optional<std::string> OstrelInstaller::installedVersion(const fs::path& bundle)
{
    std::error_code ec;
    const auto text = readFileText(bundle / bundleInfoFile, ec, 1 << 20);
    if (!text)
        return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so ends as no version.
    const auto info = nlohmann::json::parse(*text, nullptr, false);
    if (!info.is_object())
        return std::nullopt;
    const auto version = info.find("version");
    if (version == info.end() || !version->is_string())
        return std::nullopt;
    return version->get<std::string>();
}

// Works in two passes: first the standard folders are narrowed to distinct ones other than the
// chosen folder, then each is searched for the bundle. Without the narrowing, a linked folder
// could list the copy just installed as an older one, and install() would remove it.
std::vector<fs::path> OstrelInstaller::olderCopies(Component component, const fs::path& chosenFolder) const
{
    std::vector<fs::path> folders;
    for (const auto& candidate : candidateFolders(component, locations_.home)) {
        if (sameFolder(candidate, chosenFolder))
            continue;
        // A standard folder that is a link to another one holds the same copy once.
        if (std::any_of(folders.begin(), folders.end(), [&](const auto& kept) { return sameFolder(kept, candidate); }))
            continue;
        folders.push_back(candidate);
    }
    std::vector<fs::path> copies;
    // A bundle that is itself a dangling link is listed too, since existsHere() does not follow
    // it.
    for (const auto& folder : folders)
        if (auto copy = folder / bundleName(component); existsHere(copy))
            copies.push_back(copy);
    return copies;
}

// Works on the text alone and never reads the disk, so links are not resolved. "/opt/a/../vst3/"
// becomes "/opt/vst3/" and then "/opt/vst3"; the size check keeps the root "/" from becoming
// empty.
fs::path OstrelInstaller::standardised(const fs::path& folder)
{
    auto path = folder.lexically_normal();
    auto text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool OstrelInstaller::canWrite(const fs::path& folder) const
{
    auto path = standardised(folder);
    // Climbs to the nearest entry that exists: if only /opt is there, /opt/a/b is judged by /opt.
    // The root has no relative part, so the climb ends there at the latest.
    while (!existsHere(path) && path.has_relative_path())
        path = path.parent_path();
    return system_->isWritableFolder(path);
}

bool OstrelInstaller::canReplace(const fs::path& item) const
{
    std::error_code ec;
    const auto status = fs::symlink_status(item, ec);
    // Nothing there means nothing to remove; whether the folder accepts a new entry is for
    // canWrite() to say.
    if (!fs::exists(status))
        return true;
    // Removing or renaming an entry is governed by the folder that holds it, not by the entry's
    // own permissions.
    if (!system_->isWritableFolder(standardised(item).parent_path()))
        return false;
    // A link or a file goes as itself; a folder needs every folder inside it writable.
    if (!fs::is_directory(status))
        return true;
    if (!system_->isWritableFolder(item))
        return false;
    // Emptying a folder needs write access to it, so one locked folder deep inside is enough to
    // refuse the whole item.
    for (fs::recursive_directory_iterator it(item, ec), end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        std::error_code entryError;
        // A link to a folder is removed as a link, so the rights of its target do not matter.
        if (it->is_directory(entryError) && !it->is_symlink(entryError) && !system_->isWritableFolder(it->path()))
            return false;
    }
    // A folder that could not be read leaves the error set, and the item then counts as not
    // replaceable.
    return !ec;
}

std::vector<std::string> OstrelInstaller::runningDAWNames() const
{
    return dawNamesAmong(system_->runningApplicationNames());
}

std::vector<std::string> OstrelInstaller::dawNamesAmong(const std::vector<std::string>& programNames)
{
    std::vector<std::string> found;
    for (const auto& program : programNames) {
        const auto folded = foldedName(program);
        for (const auto& daw : dawNames()) {
            const auto dawFolded = foldedName(daw);
            // The blank after the name keeps longer words out: "Cubase 13" matches "Cubase", but
            // "Livestream" does not match "Live".
            const bool matches =
                folded == dawFolded || (folded.size() > dawFolded.size() && folded.starts_with(dawFolded + " "));
            if (!matches)
                continue;
            // The workstation's own spelling, and whatever the program adds to it (" 13").
            std::string name = daw;
            // For "cubase-13" the loop starts at position 6 and adds "-13" with its dash turned
            // into a blank, giving "Cubase 13".
            for (size_t i = daw.size(); i < program.size(); ++i)
                name += program[i] == '-' || program[i] == '_' ? ' ' : program[i];
            // Several processes of one workstation give a single entry, at the place of the first.
            if (std::find(found.begin(), found.end(), name) == found.end())
                found.push_back(std::move(name));
            break;
        }
    }
    return found;
}

bool OstrelInstaller::isApplicationRunning() const
{
    return system_->isApplicationRunning();
}

bool OstrelInstaller::openApplication(const fs::path& installedApplication) const
{
    // The path goes over as one argument, so the blank in the program's name needs no quoting.
    return system_->launch({(installedApplication / applicationProgram).string()});
}

// A failed check throws before progress has been called at all. The callback must hold a function,
// since it is called with "Done" even when there are no targets.
InstallReport OstrelInstaller::install(const std::vector<InstallTarget>& targets, bool removeOtherCopies,
                                       bool interactive, const Progress& progress) const
{
    const bool includesApplication =
        std::any_of(targets.begin(), targets.end(), [](const auto& t) { return t.component == Component::app; });
    // Applies only to an interactive install that includes the application; plug-ins alone can go
    // in while it runs.
    if (interactive && includesApplication && system_->isApplicationRunning())
        throw InstallError::appRunning();

    // Everything is checked and prepared before anything on disk changes.
    std::vector<InstallStep> steps;
    InstallReport report;
    for (const auto& target : targets) {
        const auto component = target.component;
        const std::string bundle{bundleName(component)};
        if (!isAvailable(component))
            throw InstallError::unavailable(bundle);
        const auto source = payloadPath(component);
        std::error_code ec;
        if (!fs::exists(fs::status(source, ec)))
            throw InstallError::missingPayload(bundle);

        const auto folder = target.folder;
        const auto destination = folder / bundle;
        if (!canWrite(folder))
            throw InstallError::cannotWriteInto(bundle, folder);
        if (!canReplace(destination))
            throw InstallError::cannotReplace(destination);

        // Stays empty for every other component, and the copying step tests for that.
        std::function<void()> finishApplication;
        if (component == Component::app) {
            // Captures by reference, which is fine because it is called only within this pass of
            // the loop and is not kept by a step.
            const auto payloadFile = [&](std::string_view relative) {
                const auto file = source / relative;
                if (!fs::is_regular_file(fs::status(file, ec)))
                    throw InstallError::missingPayload(bundle + "/" + std::string(relative));
                return file;
            };
            // Called only for its check: a payload without the program is refused here.
            payloadFile(applicationProgram);
            // The path the program will have after the copy, not its place in the payload, because
            // the desktop entry and the launcher link must name the installed one.
            const auto program = destination / applicationProgram;
            const auto entry =
                DesktopEntry::forProgram(readPayloadText(payloadFile(applicationDesktopEntry),
                                                         bundle + "/" + std::string(applicationDesktopEntry)),
                                         program);
            if (!entry)
                throw InstallError::failed(fmt::format(
                    "Ostrel 91 cannot be installed in {}: a desktop entry cannot name that folder.", folder.string()));
            const auto types = readPayloadText(payloadFile(applicationDocumentTypes),
                                               bundle + "/" + std::string(applicationDocumentTypes));
            const auto typesFolder = locations_.mimeFolder / "packages";
            // The icon is the entry's Icon=; a payload without one installs without it.
            std::optional<std::string> icon;
            if (fs::is_regular_file(fs::status(source / applicationIcon, ec)))
                icon = readPayloadText(source / applicationIcon, bundle + "/" + std::string(applicationIcon));
            // The bundle's own folder says nothing about these places, so each gets the same two
            // checks: whether its folder accepts an entry, and whether an existing entry can make
            // way.
            for (const auto& [where, name] : {std::pair{locations_.launcherFolder, launcherName},
                                              std::pair{locations_.applicationsFolder, desktopEntryName},
                                              std::pair{typesFolder, documentTypesName}}) {
                if (!canWrite(where))
                    throw InstallError::cannotWriteInto(name, where);
                if (!canReplace(where / name))
                    throw InstallError::cannotReplace(where / name);
            }
            if (icon && (!canWrite(locations_.iconFolder) || !canReplace(locations_.iconFolder / iconName)))
                throw InstallError::cannotWriteInto(std::string(iconName), locations_.iconFolder);
            // Runs after this pass of the loop has ended, so the texts and paths are captured by
            // value. The object itself is captured by pointer, which holds because the steps run
            // before install() returns.
            finishApplication = [this, program, entry = *entry, types, typesFolder, icon] {
                InstallFolder::open(locations_.applicationsFolder, true)
                    .writeFile(std::string(desktopEntryName), entry, 0644);
                InstallFolder::open(typesFolder, true).writeFile(std::string(documentTypesName), types, 0644);
                InstallFolder::open(locations_.launcherFolder, true).placeSymlink(std::string(launcherName), program);
                if (icon)
                    InstallFolder::open(locations_.iconFolder, true).writeFile(std::string(iconName), *icon, 0644);
                // The types are in place either way; without the tool the desktop learns them
                // the next time anything updates its database.
                system_->run({"update-mime-database", locations_.mimeFolder.string()});
                // The entry's MimeType= makes the application the one a double-click opens them with.
                system_->run({"update-desktop-database", locations_.applicationsFolder.string()});
            };
            report.application = destination;
        }

        // Everything is copied into the step, as the loop's variables are gone when it runs. The
        // launcher, entry and types follow in the same step after the bundle, so they are not
        // written when copying it fails. File system exceptions derive from std::system_error and
        // are caught here too.
        steps.push_back({fmt::format("Copying {}…", bundle), [=] {
                             try {
                                 InstallFolder::open(folder, true).installTree(source, bundle);
                                 if (finishApplication)
                                     finishApplication();
                             } catch (const std::system_error& error) {
                                 throw InstallError::failed(
                                     fmt::format("Copying {} failed: {}.", bundle, error.what()));
                             }
                         }});
        // Written before the work is done, yet the caller sees it only if every step succeeds,
        // because an exception discards the report.
        report.lines.push_back(fmt::format("{}: {}", title(component), destination.string()));

        if (removeOtherCopies) {
            for (const auto& older : olderCopies(component, folder)) {
                if (!canReplace(older))
                    throw InstallError::cannotRemoveOlderCopy(older);
                // Queued behind this component's copying step, so the older copy goes only once
                // the new one is in place. With two targets the order is copy first, remove its
                // older copies, copy second, remove its older copies.
                steps.push_back({fmt::format("Removing the older {}…", older.string()), [older] {
                                     try {
                                         // When no parent folder is opened, the step ends quietly
                                         // and counts as done.
                                         if (auto parent = InstallFolder::openExisting(older.parent_path()))
                                             parent->removeEntry(older.filename().string());
                                     } catch (const std::system_error& error) {
                                         throw InstallError::failed(
                                             fmt::format("Removing the older copy {} failed: {}.", older.string(),
                                                         error.code().message()));
                                     }
                                 }});
                report.lines.push_back(fmt::format("Removed the older copy {}", older.string()));
            }
        }
    }

    // An exception leaves the loop at once: later steps do not run, "Done" is not reported, and
    // what earlier steps changed stays changed.
    for (const auto& step : steps) {
        progress(step.label);
        step.work();
    }
    progress("Done");
    return report;
}

} // namespace ostrel
