/*
 * Drives one editor session on a simulated transport through a table of view states and writes a
 * PNG of each. The settings are written first, then a fresh host builds the views from them, the
 * message loop runs until they settle, and the result is drawn and saved. All pictures share the
 * session, so their order matters: the offline rows come after the online ones, and what they
 * change stays in the session. Copies and settings live in a temporary folder that is removed at
 * the end, also after an exception.
 */
#include "app/developer/GuideScreenshotRenderer.h"

#include "app/developer/BenchmarkEditorHost.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "midi/FakePCM91Transport.h"
#include "platform/UUID.h"
#include "platform/UserDefaults.h"
#include "ui/library/OfflineRegisterSendButton.h"
#include "ui/library/QuickLibraryPopover.h"

#include <iostream>

namespace ostrel::GuideScreenshotRenderer {

namespace {

namespace fs = std::filesystem;

// One row of the picture table: the settings and frame a host is built with, and the name that
// becomes the PNG's file name.
struct Shot {
    const char* name;
    AppSection section;
    const char* editMode; // the Edit page's mode: simple is Go, expert is Pro
    const char* viewMode;
    CantorelSize frameSize;
    // A text that is not empty also turns full-text search on.
    const char* librarySearch;
    const char* libraryScope;
};

// The first nine are online, the last two offline.
const Shot shots[] = {
    {"edit-go", AppSection::edit, "simple", "simple", {1440, 900}, "", "All"},
    {"edit-go-snapshots", AppSection::edit, "simple", "simple", {1440, 1330}, "", "All"},
    {"edit-pro", AppSection::edit, "expert", "expert", {1440, 900}, "", "All"},
    {"edit-go-expert-view", AppSection::edit, "simple", "expert", {1440, 900}, "", "All"},
    {"edit-compact", AppSection::edit, "simple", "simple", {980, 680}, "", "All"},
    {"library", AppSection::library, "simple", "simple", {1440, 900}, "guitar", "All"},
    {"controls", AppSection::controls, "simple", "simple", {1440, 900}, "", "All"},
    {"patch", AppSection::patch, "simple", "simple", {1440, 900}, "", "All"},
    {"device", AppSection::device, "simple", "simple", {1440, 900}, "", "All"},
    {"offline-edit", AppSection::edit, "simple", "simple", {1440, 900}, "", "All"},
    {"offline-library", AppSection::library, "simple", "simple", {1440, 900}, "", "R0"},
};
// An index into the table above, pointing at "offline-edit". It has to move along when rows are
// added or removed before that one.
constexpr int firstOfflineShot = 9;

const char* const sampleSnapshotNames[] = {"Verse", "Chorus", "Bridge", "Solo", "Outro", "Wide", "Close",
                                           "Far",   "Dark",   "Bright", "Big",  "Small", "Final"};

// Progress goes to standard error and is flushed, so each line shows before the slow rendering it
// announces.
void say(const std::string& line)
{
    std::cerr << line << '\n' << std::flush;
}

// Lets asynchronous view updates settle: eight slices of 0.15 s, laying out between them.
void settle(juce::Component& view)
{
    // That is 1.2 s in all with seven layouts. No layout follows the last slice, so work queued by
    // the seventh still gets its turn before the picture is taken.
    for (int i = 0; i < 8; ++i) {
        runMessageLoop(0.15);
        if (i < 7)
            view.resized();
    }
}

// Draws `view` at twice its point size and writes the PNG in place of an earlier one.
void renderShot(juce::Component& view, const fs::path& file)
{
    settle(view);
    const auto image = view.createComponentSnapshot(view.getLocalBounds(), true, 2.0f);
    // A 1440 by 900 view must give an image of exactly 2880 by 1800 pixels; anything else ends the
    // run.
    if (!image.isValid() || image.getWidth() != 2 * view.getWidth() || image.getHeight() != 2 * view.getHeight())
        throw RenderError::imageBuffer();
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream(image, png))
        throw RenderError::pngEncoding();
    // The data goes to a neighbouring file first and the rename swaps it in, so a failed write
    // leaves an earlier picture whole. Being in the same folder keeps the rename within one file
    // system.
    const fs::path partial = file.string() + ".partial";
    if (!juce::File(partial.string()).replaceWithData(png.getData(), png.getDataSize()))
        throw std::runtime_error("Could not write " + file.string() + ".");
    fs::rename(partial, file);
}

// Names the captured comparison snapshots in slot order with the sample names, as the Snapshot
// panel renames them, and the set as its title field does.
void nameSnapshots(EditorSessionView& view)
{
    // Advances only on a filled slot: with slots 0 and 2 filled, they become "Verse" and "Chorus".
    // Filled slots beyond the thirteenth keep their names.
    size_t next = 0;
    const auto& snapshots = view.comparisonSnapshots();
    for (int slot = 0; slot < int(snapshots.size()) && next < std::size(sampleSnapshotNames); ++slot)
        if (snapshots[size_t(slot)])
            view.renameComparisonSnapshot(slot, sampleSnapshotNames[next++]);
    view.setComparisonSnapshotSetName("Vocal Session");
}

// Offline, the sound of factory program 0.1 edited and stored into R0 program 10 as "Show Intro":
// the offline pictures show an edited sound and a filled offline register.
void prepareOfflineShots(EditorSessionViewAdapter& view)
{
    const auto preset = PCMLibraryPreset::builtInFactoryPreset(0, 1);
    if (!preset)
        return;
    view.setOfflineMode(true);
    view.loadPresetInPCM(*preset);
    // Gives work queued by the load a turn before the sound is edited; the second wait does the
    // same for the store.
    runMessageLoop(0.15);
    view.setType1Value(0, PCMParameterValue::fromAbsoluteValue(20480));
    view.storeInRegister(9, 10, "Show Intro");
    runMessageLoop(0.15);
}

} // namespace

std::optional<fs::path> copyIntoFolder(const std::optional<fs::path>& source, const fs::path& folder)
{
    if (!source)
        return std::nullopt;
    // The copy keeps the source's file name and replaces a file of that name in the folder. A copy
    // that fails throws.
    const auto target = folder / source->filename();
    fs::copy_file(*source, target, fs::copy_options::overwrite_existing);
    return target;
}

void run(const fs::path& output, const std::optional<fs::path>& lastSession,
         const std::optional<fs::path>& registerBanks, MainQueue& queue, const AppPaths& paths)
{
    fs::create_directories(output);
    // The random part of the name gives each run a folder of its own.
    const fs::path working = fs::temp_directory_path() / ("PCM91GuideCapture-" + UUID::random().uuidString());
    fs::create_directories(working);
    // Declared before the session and the settings, so it is destroyed after them and the folder
    // outlasts its users. Errors are swallowed because this may run while another exception is
    // unwinding.
    struct Cleanup {
        fs::path folder;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{working};

    auto transport = FakePCM91Transport::create(queue, false);
    transport->setMDBT01EndpointsAvailable(true);
    const auto sources = transport->sources();
    const auto destinations = transport->destinations();
    // Takes the first endpoint on offer, or clears the selection when there is none.
    transport->selectSource(sources.empty() ? std::nullopt : std::optional(sources.front().id));
    transport->selectDestination(destinations.empty() ? std::nullopt : std::optional(destinations.front().id));
    transport->setStatusText("MIDI route verified · VOR 91 answered the read-only route probe",
                             "MIDI route verified · VOR 91 answered the read-only route probe");

    // The session is given these paths, so its edits land in the copies and not in the user's
    // files.
    const auto sessionCopy = copyIntoFolder(lastSession, working);
    const auto banksCopy = copyIntoFolder(registerBanks, working);
    auto suite = std::make_shared<UserDefaults>(working / "CantorelGuideCapture.json");
    EditorSessionEnvironment environment;
    environment.mainQueue = &queue;
    environment.paths = paths;
    environment.defaults = suite;
    auto session = EditorSession::create(std::move(environment), transport, sessionCopy, banksCopy);
    // Each host wraps the same session in an adapter of its own, while this one is used to change
    // the session between pictures.
    EditorSessionViewAdapter sessionView(session);
    sessionView.setOfflineMode(false);
    sessionView.setOnlineEditing(true);
    sessionView.setFollowHardwareChanges(true);
    nameSnapshots(sessionView);

    // Run before each picture, so nothing the views stored for one carries over into the next.
    const auto empty = [&] {
        for (const auto& key : suite->keys())
            suite->remove(key);
    };
    for (int i = 0; i < int(std::size(shots)); ++i) {
        const auto& shot = shots[i];
        // Reached once, just before the first offline row; the session then stays offline through
        // the remaining rows.
        if (i == firstOfflineShot)
            prepareOfflineShots(sessionView);
        say(std::string("Rendering ") + shot.name + "…");
        empty();
        // The settings must be in place before the host below is built, since its model and views
        // are created from them.
        suite->set("cantorelViewMode", shot.viewMode);
        suite->set("cantorelDetailMode", shot.editMode);
        suite->set("pcm91ReadPCMAutomatically", true);
        suite->set("pcm91LibrarySearch", shot.librarySearch);
        suite->set("pcm91LibraryScope", shot.libraryScope);
        suite->set("pcm91LibraryFullTextSearch", std::string(shot.librarySearch).size() > 0);
        // Lives for one pass only, so the views are gone before the settings are emptied again.
        BenchmarkEditorHost host(session, *suite, suite, queue, shot.section, shot.frameSize);
        renderShot(host, output / (std::string(shot.name) + ".png"));
    }

    say("Rendering quick-library…");
    empty();
    {
        BenchmarkEditorHost host(session, *suite, suite, queue, AppSection::edit, {1440, 900});
        host.content().showQuickLibrary();
        settle(host);
        // The popover belongs to the host's content, so it must be drawn while the host is alive.
        juce::Component* popover = host.content().quickLibrary();
        if (!popover)
            throw RenderError::imageBuffer();
        // Sized by hand after settling, which makes its PNG 1220 by 1040 pixels.
        popover->setSize(610, 520);
        renderShot(*popover, output / "quick-library.png");
    }

    say("Rendering offline-send…");
    // Ends the offline mode left on by the offline rows before the sheet is created.
    sessionView.setOfflineMode(false);
    // Drawn on its own without a host; the callback does nothing.
    OfflineRegisterSendSheet sheet(std::make_shared<EditorSessionViewAdapter>(session), queue, [] {});
    sheet.setSize(540, 400);
    renderShot(sheet, output / "offline-send.png");
    empty();
}

} // namespace ostrel::GuideScreenshotRenderer
