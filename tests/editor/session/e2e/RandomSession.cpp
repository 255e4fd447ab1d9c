/*
 * Plays a seeded random session of user actions, front-panel changes and injected faults against
 * an emulated device, and checks the editor's promises after each step. The constructor fills the
 * device; run() draws an action by weight, settle() plays the virtual clock until nothing is
 * pending, and the checks of sound, register writes, history and files follow. Actions that write
 * registers first note what they ask for in asked_, which checkWrites() holds against what the
 * device heard. Texts shown to the user gather in told_ until editor and device agree. Draws share
 * one generator, so adding or moving one changes what a seed replays.
 */
#include "RandomSession.h"

#include "SnapshotStage.h"
#include "emulator/DescribedParameters.h"

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/session/DiagnosticLogFile.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/documents/PersistedRegisterBankCache.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/session/core/EditorSessionTimings.h"
#include "editor/session/core/EffectComparisons.h"
#include "editor/session/core/PersistedEditorSession.h"
#include "midi/AnyPCM91Transport.h"
#include "platform/FileIO.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

// The longest any lane may take while the device keeps answering: a whole register bank's
// transfer. And the longest a lane may wait with nothing moving on the wire: a send of values
// waiting for the device's descriptions of them, or a bank dump cut short as it began (the wait
// for the dump to start, then its silence, looked at every 2 s).
const Seconds longestWait = EditorSessionTimings{}.registerBankTransferLimit;
// The two silences are alternatives, so the larger one counts. The three bank terms are added
// because they follow one another: the wait for the first response, the silence after it, and the
// interval until the session looks again. Since the terms are read from the session's own timings,
// a change there moves this limit along.
const Seconds longestSilentWait =
    std::max(EditorSessionPacing::describedValuesLongestWait,
             EditorSessionTimings{}.registerBankInitialResponseTimeout +
                 EditorSessionTimings{}.registerBankTransferTimeout +
                 EditorSessionPacing::bankTransferWatchIntervalCeiling);

// The algorithms whose parameters the program knows without the device map.
constexpr std::array<uint8_t, 5> knownAlgorithms{0, 1, 2, 5, 7};

// Names for Store, copy, rename and renaming the sound. The longest has 9 characters, below the 12
// the actions pass to sanitizedLexiconText(). With ten names to draw from, the same name soon
// turns up in several slots.
constexpr std::array<const char*, 10> storedNames{"Hall A",  "Big Plate", "Room 2",  "Vocal Amb", "Snare Box",
                                                  "Dark Hall", "Gate 9", "Chamber X", "Long Tail", "Wide Spr"};

// The words with which the session tells the user that the device does not hold the sound shown,
// or that what it holds is not known.
constexpr std::array<const char*, 28> soundNotInDevice{
    "could not send", "send failed", "synchronization failed", "restored the editor locally",
    "not known",         "did not take",       "not accepted",      "could not be sent", "refused",
    "rejected",          "stay in the editor", "stays in the editor", "not received",    "does not hold",
    "has not received",  "cannot tell",        "stopped at the last", "holds the values from before",
    "not in the PCM",    "not the edited sound", "awaits Send",     "waits for Send",    "was not sent",
    "could not be selected", "not been sent", "was not confirmed as sent",
    // The route was lost: the sound stays in the editor, to be compared once the device is back.
    "the editor keeps the edited sound",
    // Load in PCM: the device plays a program the editor leaves to Read PCM.
    "Press Read PCM"};

// A case-sensitive search for a phrase anywhere in the text: "edits stay in the editor until Send
// to PCM" matches through "stay in the editor". The list has to follow the session's wording. If a
// message is reworded so that no phrase fits, checkSound() reports a difference the user was told
// about; a phrase that is too general would hide differences nobody was told about.
bool saysSoundIsNotInDevice(const std::string& text)
{
    return std::any_of(soundNotInDevice.begin(), soundNotInDevice.end(),
                       [&](const char* words) { return text.find(words) != std::string::npos; });
}

// Drops spaces and NUL characters from the end, so that a padded "Gate 9      " equals "Gate 9"
// when checkWrites() compares names. Leading spaces stay.
std::string trimmed(std::string text)
{
    // A text of nothing but padding ends up empty, and the test for empty() comes first because
    // back() must not be called on an empty string.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// A register slot as the Library numbers it, from a dump's wire bank and product.
std::optional<int> logicalRegisterBank(int product, int wireBank)
{
    // For this product, wire banks 5 and 6 are the registers the Library numbers 9 and 10: 5 + 4 =
    // 9 and 6 + 4 = 10.
    if (product == rawValue(PCMProductID::pcm90) && (wireBank == 5 || wireBank == 6))
        return wireBank + 4;
    // Also reached by a pcm90 dump with another bank, so 9 and 10 pass unchanged whatever the
    // product is.
    if (wireBank == 9 || wireBank == 10)
        return wireBank;
    // Without a Library number the dump matches no entry of asked_, so checkWrites() reports it as
    // a write nobody asked for, naming the wire bank and program instead of a slot label.
    return std::nullopt;
}

// Judges a message by its first byte and, for SysEx, by the id in its fifth. checkWrites() uses it
// for steps that were in Offline mode both before and after the action.
bool changesTheDevice(const Bytes& m)
{
    if (m.empty())
        return false;
    if (m[0] != 0xF0)
        return true; // Bank Select, Program Change, controllers
    // The id is read from m[4] below, so a SysEx of fewer than five bytes has none and counts as
    // changing nothing.
    if (m.size() < 5)
        return false;
    switch (m[4]) {
    case PCM91SysEx::singleEffectMessageID:
    case PCM91SysEx::parameterValueMessageID:
    case PCM91SysEx::customControlValueMessageID:
    case 0x13: // Patch Assignment
    case PCM91SysEx::customControlNameMessageID:
        return true;
    // An id that is not listed counts as leaving the device as it is. A new kind of message that
    // writes to the device has to be added above, or the Offline check passes over it.
    default: return false;
    }
}

// A file panel that answers at once, as a user who takes the proposed name or opens one of the
// files of the kind asked for that are in the panel's folder.
class ChoosingPanels final : public FilePanels {
public:
    // Keeps a reference to the session's own generator, so the choice of a file belongs to the
    // same sequence of draws and is repeated with the seed. The generator must outlive the panels.
    explicit ChoosingPanels(std::mt19937_64& random) : random_(random) {}

    // Calls done exactly once in each branch and before returning, so the document action that
    // opened the panel has its answer while it is still running, without a wait on the queue.
    bool show(Request request, Done done) override
    {
        // Saving takes the proposed path as it is and draws nothing. A second save under the same
        // name meets the existing file, and the askToReplace hook set in the constructor agrees to
        // replace it.
        if (request.save) {
            done(request.start);
            return true;
        }
        // Reduces the patterns to one extension. From "*.a;*.b" the cut at ';' leaves "*.a", and
        // dropping the star leaves ".a", the form in which path::extension() answers. Without a
        // ';' the whole text is the first pattern, since find() then gives npos.
        const auto firstPattern = request.patterns.substr(0, request.patterns.find(';'));
        const auto extension = firstPattern.size() > 1 ? firstPattern.substr(1) : std::string();
        std::vector<fs::path> files;
        std::error_code error;
        // With the error code passed in, a folder that cannot be opened gives an empty range
        // instead of an exception, and the panel then answers as if no file fitted.
        for (const auto& entry : fs::directory_iterator(request.start, error))
            if (entry.is_regular_file() && entry.path().extension() == extension)
                files.push_back(entry.path());
        // The order of a directory listing is not specified. Without the sort, the same drawn
        // index could open another file when the seed is replayed.
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            done(std::nullopt);
            return true;
        }
        // Both ends of the distribution are included, hence size() - 1. The return for an empty
        // list above must stay ahead of this line, because the unsigned subtraction would wrap
        // around at zero.
        done(files[std::uniform_int_distribution<size_t>(0, files.size() - 1)(random_)]);
        return true;
    }

private:
    std::mt19937_64& random_;
};

} // namespace

// Puts the finding into one text: the promise broken, the steps that led there, the session's log
// and a command that replays it. The settings must be those of the run that made the finding,
// since the choice with or without the device map is taken from them.
std::string RandomSessionFinding::describe(const RandomSessionSettings& settings) const
{
    std::string text = fmt::format("Seed {} ({} device map), step {}: {}\n", seed, settings.withMap ? "with" : "without",
                                   step, promise);
    text += "The last steps:\n";
    for (const auto& line : trail)
        text += "  " + line + "\n";
    text += "The session's last log lines:\n";
    for (const auto& line : log)
        text += "  " + line + "\n";
    // run() counts its steps from 1 up to and including the number given, so step + 1 reaches the
    // finding and one step beyond. A finding at step 41 gives 42, and one at the start-up read,
    // step 0, gives 1.
    text += fmt::format("Replay: OSTREL_RANDOM_SESSION_SEEDS={} OSTREL_RANDOM_SESSION_STEPS={} "
                        "ostrel_editor_session_e2e_tests --gtest_filter='*RandomSessionE2E*/{}'\n",
                        seed, step + 1, settings.withMap ? "withMap" : "withoutMap");
    return text;
}

// The order matters: the emulated session comes first because the clock base, the documents and
// the device arrangement all use it. The device is arranged last but still before run() opens the
// window, so the start-up read already finds the arranged sound.
RandomSession::RandomSession(RandomSessionSettings settings, std::shared_ptr<const DeviceMap> map)
    : settings_(settings), random_(settings.seed), map_(std::move(map))
{
    h_ = std::make_unique<EmulatorSession>(EmulatorSession::Route::usbInterface, map_);
    // The base for the wall clock: settle() and runClockTo() set wallClock to this value plus the
    // queue's time, so that both clocks move together and a replay does not depend on the real
    // hour.
    wallStart_ = h_->wallClock;
    panels_ = std::make_shared<ChoosingPanels>(random_);
    ContentViewDocuments::Hooks hooks;
    hooks.select = [](AppSection) {};
    hooks.resetTempoMemory = [] {};
    // This question and the next are answered yes at once, inside the call and without a draw, so
    // replacing a file or reloading goes through within the same action.
    hooks.askToReplace = [](const fs::path&, std::function<void()> replace) { replace(); };
    hooks.askToReload = [](const std::string&, std::function<void()> reload) { reload(); };
    hooks.now = [this] { return h_->wallClock; };
    documents_ = std::make_unique<ContentViewDocuments>(h_->adapter, h_->queue, panels_, std::move(hooks));
    // OSTREL_RANDOM_SESSION_LOG_DIR=folder keeps the session's whole log there, for a replay.
    if (const char* folder = std::getenv("OSTREL_RANDOM_SESSION_LOG_DIR"); folder && *folder)
        if (std::shared_ptr<DiagnosticLogFile> file = DiagnosticLogFile::open(folder, 1000, h_->wallClock, "replay"))
            view().attachDiagnosticLog(file, fmt::format("[{}] ", settings_.seed));
    arrangeDevice();
}

RandomSession::~RandomSession()
{
    // The documents were built on the adapter and queue that belong to h_, and their clock hook
    // reads h_->wallClock, so they must go first.
    documents_.reset();
    h_.reset();
}

// The device holds a sound of its own in every factory slot and in a few registers, describes the
// parameters of the algorithms it runs, and has a few slots of R0 and R1 filled.
void RandomSession::arrangeDevice()
{
    auto& device = h_->device;
    // Starts from the emulator's sound for the algorithm and overwrites its parameters and control
    // values with drawn ones, so that two slots with the same algorithm still hold different
    // sounds and a mix-up of slots shows in the checks.
    const auto randomSound = [&](const std::string& name, uint8_t algorithm) {
        PCMEffect effect = VOR91Emulator::makeEffect(name, algorithm);
        // The parameters of the algorithm as the program knows them: the device map's when there
        // is one, so that no sound differs in a slot the map's algorithm does not have.
        std::vector<std::tuple<uint8_t, uint8_t, int>> parameters;
        // The map is asked first and the built-in catalogue serves when there is no map or the map
        // lacks the algorithm. Both are brought into the same form of type, offset and largest
        // value, so the loop below need not know the source.
        if (const auto mapped = map_ ? map_->algorithm(algorithm) : std::nullopt)
            for (const auto& parameter : mapped->parameters)
                parameters.emplace_back(parameter.type, parameter.offset, parameter.maximum);
        else
            for (const auto& entry : EditorParameterMetadata::builtInCatalog(effect))
                parameters.emplace_back(uint8_t(entry.key.type), uint8_t(entry.key.offset), entry.maximumValue);
        for (const auto& [type, offset, largest] : parameters) {
            // A largest value of 0 or less is raised to 1, so such a parameter gets 0 or 1. With a
            // largest value of 20, draw(21) gives 0 to 20, the largest included.
            const int maximum = std::max<int>(1, largest);
            if (type == rawValue(PCMParameterType::patchable) && offset < 86)
                effect.type1Parameters[offset] = plain(uint16_t(draw(maximum + 1)));
            else if (type == rawValue(PCMParameterType::nonPatchable) && offset < 32)
                effect.type2Parameters[offset] = uint16_t(draw(maximum + 1));
        }
        for (auto& control : effect.customControls)
            control.lastValue = uint8_t(draw(128));
        return effect;
    };
    // Nine banks of 50 programs make 450 sounds, each named after its place: bank 3, program 7 is
    // "F3-07". A finding that quotes such a name therefore tells which slot the sound came from.
    for (int bank = 0; bank <= 8; ++bank)
        for (int program = 0; program < 50; ++program)
            device.programs[{bank, program}] =
                randomSound(fmt::format("F{}-{:02}", bank, program), knownAlgorithms[size_t(draw(5))]);
    if (map_)
        holdFactoryPrograms(*h_, *map_);
    // Only programs 0 to 5 of a register bank are candidates, and some of those are left empty,
    // while the actions reach programs 0 to 9. Loads, copies and stores therefore meet both filled
    // and empty registers.
    for (int bank : {9, 10})
        for (int program = 0; program < 6; ++program)
            if (!chance(3))
                device.programs[{bank, program}] =
                    randomSound(fmt::format("User {}.{}", bank - 9, program), knownAlgorithms[size_t(draw(5))]);
    // The descriptions depend on the algorithm, and a drawn sound may run any of these five, so
    // each gets its own set through an otherwise unnamed sound.
    for (const uint8_t algorithm : knownAlgorithms)
        describeEveryParameterOfItsAlgorithm(device, VOR91Emulator::makeEffect("", algorithm));
    device.displaysEveryValue = true;
    // The sound of bank 0, program 0 is what the start-up read finds. at() throws if the slot is
    // missing, so this has to come after the loops that fill the programs.
    device.currentEditBuffer = device.programs.at({0, 0});
    // Drawn once and kept for the whole session. The resets at the end of a step in run() leave it
    // alone, unlike the refusals a fault switches on.
    device.refusesCompatibleRegisterWrites = chance(2);
}

std::string RandomSession::label(const PCMLibraryPreset& preset) const
{
    return PCMLibraryPreset::locationLabel(preset.bank, preset.program);
}

// Both sounds go through the session's comparableEffect() first, so whatever that form leaves out
// or evens out does not count as a difference here either.
bool RandomSession::sameSound(const PCMEffect& a, const PCMEffect& b) const
{
    const auto& v = h_->view();
    return v.comparableEffect(a) == v.comparableEffect(b);
}

// Draws a register among programs 0 to 9 of banks 9 and 10, or a factory program among banks 0 to
// 8. The Library may have no entry for the slot; the actions then return an empty text and run()
// draws another action. With registersOnly set, chance() is not called, so the draw sequence is
// one shorter.
std::optional<PCMLibraryPreset> RandomSession::drawPreset(bool registersOnly)
{
    const bool reg = registersOnly || chance(3);
    const int bank = reg ? 9 + draw(2) : draw(9);
    const int program = reg ? draw(10) : draw(50);
    return libraryEntry(*h_, bank, program);
}

std::string RandomSession::drawName()
{
    return storedNames[size_t(draw(int(storedNames.size())))];
}

// 0.0 stands in the list twice, so half of the four places mean a change without a fade.
double RandomSession::drawFade()
{
    static constexpr std::array<double, 4> fades{0.0, 0.0, 0.5, 2.0};
    return fades[size_t(draw(int(fades.size())))];
}

// Notes an error or status text when it differs from the one seen last, together with the step. A
// text that disappears is remembered but not noted, so the same words shown again afterwards count
// as new. settle() and runClockTo() call this after each queue item, because a status may be
// replaced by the next item and would be missed if read only at the end of the step.
void RandomSession::watchTexts()
{
    const auto& v = h_->view();
    if (v.errorText() != lastError_) {
        lastError_ = v.errorText();
        if (lastError_)
            told_.push_back({step_, *lastError_});
    }
    if (v.readStatus() != lastStatus_) {
        lastStatus_ = v.readStatus();
        if (lastStatus_)
            told_.push_back({step_, *lastStatus_});
    }
}

// Runs the queue item by item until nothing is pending and returns nothing, or returns a
// description once one of the two limits is passed. In that case the queue still holds its items;
// run() either stops there or lets them run out itself.
std::optional<std::string> RandomSession::settle()
{
    auto& q = h_->queue;
    const Seconds start = q.now();
    while (q.pendingCount() > 0) {
        // The moment at which the next item would run. An item already overdue, or a queue that
        // names no deadline, counts as due now, so the time never goes back.
        const Seconds next = std::max(q.now(), q.nextDeadline().value_or(q.now()));
        // Silence counts from the last traffic or from the start of the step, whichever is later.
        // If the step began at 100 s, the wire was last used at 92 s and the next item is due at
        // 103 s, the wait is 3 s and not 11 s.
        const Seconds idleSince = std::max(start, h_->device.lastWireActivity());
        // Both limits are tested against the next item's time before it runs, so one long jump of
        // the clock is caught as surely as many short ones. This first limit holds even while the
        // device keeps answering; the second one is for a session that waits for something that
        // does not come.
        if (next - start > longestWait)
            return fmt::format("the session was still busy {:.0f} s after the step began (status: {})", next - start,
                               h_->view().readStatus().value_or("none"));
        if (next - idleSince > longestSilentWait)
            return fmt::format("the session waited {:.1f} s with nothing on the wire (status: {})", next - idleSince,
                               h_->view().readStatus().value_or("none"));
        // Set before the item runs, so that code in the item that asks for the time sees the
        // moment it was due.
        h_->wallClock = wallStart_ + std::chrono::duration_cast<TimePoint::duration>(
                                         std::chrono::duration<double>(next));
        q.runNext();
        watchTexts();
    }
    return std::nullopt;
}

// Compares the editor's sound with the device's edit buffer once the session is quiet; before
// that, writes still under way would look like differences. There are three results: they agree,
// they differ but the user can see why, or they differ and nothing says so. Only the last returns
// a text.
std::optional<std::string> RandomSession::checkSound()
{
    const auto& v = h_->view();
    const PCMEffect& device = h_->device.currentEditBuffer;
    // Agreement closes the account: the texts shown so far no longer excuse anything and a
    // forgiven difference is over. If the last agreement was at step 12, a finding at step 15 says
    // "since step 13".
    const auto agreed = [&] {
        agreedAt_ = step_;
        told_.clear();
        forgiven_ = false;
        return std::nullopt;
    };
    // The name is the register's: a Store names the edited sound after the slot it went to, and a
    // new name waits for a Store, while the device's edit buffer keeps the name it had.
    PCMEffect named = device;
    named.name = v.effect() ? v.effect()->name : device.name;
    // An editor without a sound shows nothing that could be wrong, so it counts as agreement. A
    // missing sound after the start-up read is reported by run() itself.
    if (!v.effect() || sameSound(*v.effect(), named))
        return agreed();
    // What the user can see: the editor works apart from the device, or holds a sound marked as
    // not in it.
    if (v.offlineMode() || v.offlineSoundAwaitsSend() || !v.onlineEditing() || forgiven_) {
        // Edits made with Live Edit off stay in the editor when it is switched on again, until the
        // device and the editor agree.
        if (!v.onlineEditing())
            forgiven_ = true;
        ++tally_.excusedDifferences;
        return std::nullopt;
    }
    // The texts reach back to the last agreement, not just to this step. A warning shown three
    // steps ago still explains a difference that has lasted since then.
    for (const auto& shown : told_)
        if (saysSoundIsNotInDevice(shown.text)) {
            ++tally_.excusedDifferences;
            return std::nullopt;
        }
    std::string texts;
    for (const auto& shown : told_)
        texts += fmt::format("\n    step {}: \"{}\"", shown.step, shown.text);
    return fmt::format("the editor shows \"{}\" while the device holds \"{}\" (differing in {}), since step {}, and "
                       "the window shows nothing that says so (route {}, \"{}\"; {}); shown since:{}",
                       v.effect()->name, device.name, presetDifferenceDescriptions(device, *v.effect()), agreedAt_ + 1,
                       v.isRoutingReady() ? "ready" : "not ready", h_->s().transport().statusText(),
                       v.isDirty() ? "modified" : "unmodified", texts.empty() ? " nothing" : texts);
}

// Judges the messages the device received since the previous call, in order, and stops at the
// first broken promise. In a step spent in Offline mode no message may change the device; in any
// step, a dump into a register must match an entry of asked_ in slot and, where the entry gives
// them, in name and sound.
std::optional<std::string> RandomSession::checkWrites(bool offlineThroughout)
{
    const auto& heard = h_->device.received;
    std::optional<std::string> broken;
    for (size_t i = heardJudged_; i < heard.size() && !broken; ++i) {
        const auto& m = heard[i];
        if (offlineThroughout && changesTheDevice(m)) {
            broken = fmt::format("in Offline mode the device heard a message that changes it ({} bytes, id {:02X})",
                                 m.size(), m.size() > 4 ? m[4] : m[0]);
            break;
        }
        if (m.size() < 5 || m[0] != 0xF0 || m[4] != PCM91SysEx::singleEffectMessageID)
            continue;
        PCM91Message decoded;
        try {
            decoded = PCM91SysEx::decode(m);
        } catch (const std::exception& error) {
            broken = fmt::format("the device heard a Single Effect Dump it cannot read: {}", error.what());
            break;
        }
        const auto* dump = std::get_if<PCMSingleEffectDump>(&decoded);
        // A dump for the current edit buffer changes what the device plays and not a stored
        // register, so it needs no entry in asked_.
        if (!dump || dump->isCurrentEditBuffer())
            continue;
        ++tally_.registerWrites;
        // The third byte of the message tells the product, and the same register has another wire
        // bank on another product, so the bank is translated before it is compared with the
        // Library's numbers.
        const auto bank = logicalRegisterBank(m[2], dump->bank);
        // The entry found is not used up, so the same slot may be written more than once in a
        // step, as long as each dump fits the request.
        const auto asked = std::find_if(asked_.begin(), asked_.end(), [&](const AskedWrite& a) {
            return bank && a.bank == *bank && a.program == dump->program;
        });
        const std::string slot = bank ? PCMLibraryPreset::locationLabel(uint8_t(*bank), dump->program)
                                      : fmt::format("wire bank {} program {}", dump->bank, dump->program);
        if (asked == asked_.end()) {
            broken = fmt::format("the device's {} was written (\"{}\") though nothing in this step asked for it", slot,
                                 trimmed(dump->effect.name));
        } else if (asked->name && trimmed(dump->effect.name) != trimmed(*asked->name)) {
            // A request without a name leaves the name open, as Store a range does for its three
            // slots. Padding at the end is ignored on both sides.
            broken = fmt::format("the device's {} was written as \"{}\", not as \"{}\"", slot,
                                 trimmed(dump->effect.name), trimmed(*asked->name));
        } else if (asked->sound && (dump->effect.algorithmID != asked->sound->algorithmID ||
                                    dump->effect.type1Parameters != asked->sound->type1Parameters ||
                                    dump->effect.type2Parameters != asked->sound->type2Parameters)) {
            // The sound is judged by algorithm and both parameter arrays. Custom controls are not
            // part of this comparison, and the name has its own above.
            broken = fmt::format("the device's {} was written with another sound than the one asked for ({})", slot,
                                 presetDifferenceDescriptions(*asked->sound, dump->effect));
        }
    }
    // Done after a broken promise as well: the messages behind it count as judged and the requests
    // are dropped, so the next step is measured against its own requests alone.
    heardJudged_ = heard.size();
    asked_.clear();
    return broken;
}

// Remembers the sound shown at each history position and, after Undo, Redo or a move, requires
// that a known position shows the same sound again. A position not seen before has nothing to
// compare with and is just recorded. Steps are told apart by label and time together, since the
// same label may occur many times.
std::optional<std::string> RandomSession::checkHistory(bool movedInHistory, int positionBefore)
{
    const auto& v = h_->view();
    std::vector<std::pair<std::string, TimePoint>> steps;
    for (const auto& s : v.editHistorySteps())
        steps.emplace_back(s.label, s.time);
    size_t same = 0;
    // Counts how many steps from the beginning are unchanged since the last call.
    while (same < std::min(steps.size(), historySteps_.size()) && steps[same] == historySteps_[same])
        ++same;
    // The sound of a position stays known while the steps up to it are the same steps.
    if (same == 0)
        soundAtPosition_.clear();
    // With steps A, B, C before and A, D now, same is 1: the sounds of positions 2 and 3 are
    // forgotten, those of 0 and 1 stay. This test alone would keep position 0 even when no step is
    // shared, which is why that case is cleared separately above.
    std::erase_if(soundAtPosition_, [&](const auto& entry) { return size_t(entry.first) > same; });
    historySteps_ = std::move(steps);
    const int position = v.historyPosition();
    std::optional<std::string> broken;
    // An Undo or Redo that found nothing to do leaves the position where it was, and there is then
    // nothing to judge.
    if (movedInHistory && position != positionBefore && v.effect()) {
        if (const auto known = soundAtPosition_.find(position); known != soundAtPosition_.end()) {
            ++tally_.undoChecks;
            if (!sameSound(known->second, *v.effect()))
                broken = fmt::format("moving from history position {} to {} gave back \"{}\", not the sound shown "
                                     "there before, \"{}\" (differing in {})",
                                     positionBefore, position, v.effect()->name, known->second.name,
                                     presetDifferenceDescriptions(known->second, *v.effect()));
        }
    }
    // Recorded after the comparison, as otherwise the sound would be compared with itself. When
    // the editor holds no sound the entry is removed, so that an old one is not held against a
    // later visit.
    if (v.effect())
        soundAtPosition_[position] = *v.effect();
    else
        soundAtPosition_.erase(position);
    return broken;
}

// Walks the session's folder and reads each new or changed file back with the decoder for its
// kind. The decoded values are dropped; what counts is that the decoder does not throw.
std::optional<std::string> RandomSession::checkFiles()
{
    // The settings are written on a thread of their own: a write in progress is no leftover.
    h_->defaults->flush();
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(h_->root.path(), error); !error && it != fs::end(it);
         it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        // Tested before the stamp below, so a leftover is reported again at each later check for
        // as long as it exists.
        if (name.starts_with(".") && name.ends_with(".tmp"))
            return "a temporary file was left behind: " + path.string();
        // Size and time of the last write stand for the contents. A file whose pair is unchanged
        // is not decoded again, which keeps a step from reading the whole folder anew.
        const std::pair<uintmax_t, fs::file_time_type> stamp{it->file_size(), it->last_write_time()};
        if (filesRead_[path] == stamp)
            continue;
        // Stored before the file is read, so a file that does not read back is reported once and
        // then again only after it has been rewritten, even in a run that keeps going.
        filesRead_[path] = stamp;
        std::error_code readError;
        const auto bytes = readFileBytes(path, readError);
        if (!bytes)
            return "a written file cannot be read: " + path.string() + ": " + readError.message();
        const auto ext = path.extension().string();
        // The two files known by name come before the general .json case, which tests no more than
        // the syntax and would otherwise take them too. Files with other extensions are read but
        // not decoded.
        try {
            if (name == "Last Session.json")
                PersistedEditorSession::decode(*bytes);
            else if (name == "Register Banks.json")
                PersistedRegisterBankCache::decodeDumps(*bytes);
            else if (ext == ".json")
                [[maybe_unused]] const auto parsed = nlohmann::json::parse(bytes->begin(), bytes->end());
            else if (ext == ".pcm91backup" || ext == ".pcm91snapshot")
                SnapshotFileDocument::decodeSnapshot(*bytes);
            else if (ext == ".pcm91preset")
                PresetFileDocument::decodePreset(*bytes);
            else if (ext == ".pcm91native")
                NativePresetFileDocument::decodePreset(*bytes);
            else if (ext == ".pcm91project")
                OfflineProjectFileDocument::decodeProject(*bytes);
            else if (ext == ".pcm91snapshots")
                SnapshotSetFileDocument::decodeSet(*bytes);
        } catch (const std::exception& failure) {
            return "a written file does not read back: " + path.string() + ": " + failure.what();
        }
    }
    return std::nullopt;
}

// Each entry arms one fault and returns the words that stand in brackets after the step in the
// trail. Some wait for the next message, others last until switched off, and run() takes them back
// after the step; a lasting fault added here needs its reset there. The functions hold this, so
// the list must not outlive the session.
std::vector<RandomSession::Fault> RandomSession::faults()
{
    return {
        {"reply lost", [this] { h_->device.dropNextReplies(1); return std::string("the next reply is lost"); }},
        {"reply cut", [this] { h_->device.truncateNextReplies(1); return std::string("the next reply is cut short"); }},
        {"bad checksum",
         [this] {
             h_->device.corruptNextChecksums(1);
             return std::string("the next Single Effect Dump has a bad checksum");
         }},
        {"values refused",
         [this] {
             const int count = 1 + draw(3);
             h_->device.refuseNextValueWrites(count);
             return fmt::format("the next {} value write(s) are refused", count);
         }},
        {"register writes refused",
         [this] {
             // Lasts for the whole step, so a Store of a range is refused for each slot and not
             // just the first.
             h_->device.refusesRegisterWrites = true;
             return std::string("register writes are refused");
         }},
        {"bank dumps refused",
         [this] {
             h_->device.refusesBankDumps = true;
             return std::string("bank dumps are refused");
         }},
        {"slow replies",
         [this] {
             // From 0.25 s to 2.5 s in steps of a quarter second, for draws 0 to 9. run() sets the
             // delay back to 0.005 s afterwards.
             h_->device.replyDelay = 0.25 + 0.25 * draw(10);
             return fmt::format("every reply takes {:.2f} s", h_->device.replyDelay);
         }},
        {"late metadata",
         [this] {
             static constexpr std::array<uint8_t, 4> ids{0x16, 0x17, 0x12, 0x1C};
             const uint8_t id = ids[size_t(draw(4))];
             // Between 0.5 s and 3 s, and just for answers to the one id drawn, so they can arrive
             // after answers to requests made later.
             h_->device.lateAnswers[id] = 0.5 + 0.5 * draw(6);
             return fmt::format("answers to {:02X} requests come {:.1f} s late", id, h_->device.lateAnswers[id]);
         }},
        {"stale reply",
         [this] {
             // Between 0.5 s and 6 s, late enough for the copy to arrive when the session has
             // moved on and may be waiting for a different answer.
             const Seconds after = 0.5 + 0.5 * draw(12);
             h_->device.repeatNextReply(after);
             return fmt::format("the next reply comes again {:.1f} s later", after);
         }},
        {"request lost",
         [this] {
             // Only a request: a message the device does not answer could be lost without any
             // session knowing.
             h_->device.losesHeard = [lost = false](const Bytes& m) mutable {
                 // The flag lives in the function object, which is why the lambda is mutable. It
                 // stays false while other messages pass and becomes true at the first data
                 // request; from then on the left side is false and nothing more is lost.
                 return !lost && (lost = m.size() > 5 && m[0] == 0xF0 && m[4] == PCM91SysEx::dataRequestMessageID);
             };
             return std::string("the next request to the device is lost on the way");
         }},
        {"output refuses",
         [this] {
             h_->midiSystem->failSysExAfterAcceptance = MidiSystemError{-5, "Input/output error"};
             return std::string("the MIDI output fails the next SysEx");
         }},
        {"output confirms late",
         [this] {
             const Seconds late = 0.5 + 0.5 * draw(8);
             auto* midi = h_->midiSystem;
             midi->heldSysExReachesPeer = chance(2);
             // The output is late to confirm, not out of order: what follows waits behind it.
             midi->keepsOrderBehindHeld = true;
             // Holds one SysEx: the first call sets the flag and arranges the confirmation, later
             // calls return false at once.
             midi->holdsSysEx = [midi, late, this, held = false](const Bytes&) mutable {
                 if (held)
                     return false;
                 held = true;
                 // The confirmation comes through the session's own queue, so settle() reaches it
                 // like any other item and its delay counts as waiting. The lifetime handle is
                 // tested because the item may run after the MIDI system has gone.
                 h_->queue.asyncAfter(late, [midi, alive = midi->lifetime()] {
                     if (!alive.expired())
                         midi->completeSysEx();
                 });
                 return true;
             };
             return fmt::format("the MIDI output confirms the next SysEx {:.1f} s late", late);
         }},
        {"host message twice",
         [this] {
             h_->device.duplicateNextHeard(1);
             return std::string("the next message to the device arrives twice");
         }},
        {"host message held",
         [this] {
             const Seconds hold = 0.5 + 0.5 * draw(8);
             h_->device.holdNextHeard(hold);
             return fmt::format("the next message to the device is held {:.1f} s", hold);
         }},
    };
}

// Each entry has a name, a weight and a function that acts and returns words for the trail. An
// empty text means that the action was not possible now, and run() draws another. The names are
// also the keys of the tally, and run() recognises the three moves in the history by them, so
// renaming one of those means changing it there too.
std::vector<RandomSession::Action> RandomSession::actions()
{
    const auto none = [] { return std::string(); };
    // Leaves out system parameters, which setValue below cannot address, inactive ones, and those
    // whose largest value is 0, where no other value could be drawn.
    const auto editable = [this] {
        std::vector<EditorParameterMetadata> keys;
        for (const auto& m : view().editorMetadata())
            if (m.key.type != rawValue(PCMParameterType::system) && m.maximumValue > 0 && m.isActive())
                keys.push_back(m);
        return keys;
    };
    const auto setValue = [this](const PCMParameterKey& key, const PCMParameterValue& value) {
        if (key.type == rawValue(PCMParameterType::patchable))
            view().setType1Value(key.offset, value);
        else
            view().setType2Value(key.offset, value);
    };
    // A name expected in a register goes through the text rules with the limit of 12 before it is
    // compared with the name in the dump, so that a character the rules replace is not taken for a
    // wrong name.
    const auto sanitized = [](const std::string& name) { return PCM91SysEx::sanitizedLexiconText(name, 12); };
    const auto deviceProgram = [this](int bank, int program) -> std::optional<PCMEffect> {
        const auto found = h_->device.programs.find({bank, program});
        return found == h_->device.programs.end() ? std::nullopt : std::optional<PCMEffect>(found->second);
    };
    // What the Library holds for a slot: a register's dumped sound when it has one (an opened PCM
    // Backup's, say), else what the device holds there.
    const auto librarySound = [this, deviceProgram](int bank, int program) -> std::optional<PCMEffect> {
        if (library().registerSlotHasDumpedEffect(uint8_t(bank), uint8_t(program)))
            if (const auto document = library().registerPresetFileDocument(uint8_t(bank), uint8_t(program)))
                return document->preset.effect;
        return deviceProgram(bank, program);
    };
    // The functions run long after this method has returned, so they copy the helper lambdas above
    // with [=]. Capturing those by reference would leave them pointing at locals that are gone.
    return {
        {"edit a parameter", 18,
         [=, this] {
             const auto keys = editable();
             if (!view().effect() || keys.empty())
                 return none();
             const auto& m = keys[size_t(draw(int(keys.size())))];
             const auto value = plain(uint16_t(draw(m.maximumValue + 1)));
             setValue(m.key, value);
             return fmt::format("set {} ({}) to {}", m.key.label(), m.parameterName, value.absoluteValue());
         }},
        {"drag a parameter", 3,
         [=, this] {
             const auto keys = editable();
             if (!view().effect() || keys.empty())
                 return none();
             const auto& m = keys[size_t(draw(int(keys.size())))];
             const auto type = PCMParameterType(m.key.type);
             const auto gesture = view().beginExpertParameterGesture(type, m.key.offset);
             if (!gesture)
                 return none();
             PCMParameterValue value;
             // Four values 0.05 s apart give a drag of 0.2 s, during which the session's timers
             // run as they would under a user's hand. The last value shown is the one committed
             // below.
             for (int move = 0; move < 4; ++move) {
                 value = plain(uint16_t(draw(m.maximumValue + 1)));
                 view().previewExpertParameter(type, m.key.offset, value, *gesture);
                 runClockTo(h_->queue.now() + 0.05);
             }
             view().commitExpertParameterDrag(type, m.key.offset, value, *gesture);
             view().endExpertParameterGesture(*gesture, true);
             return fmt::format("drag {} ({}) to {}", m.key.label(), m.parameterName, value.absoluteValue());
         }},
        {"turn a control", 6,
         [=, this] {
             if (!view().effect())
                 return none();
             const int index = draw(5);
             const auto value = uint8_t(draw(128));
             // Index 4 is the fifth control, ADJUST; 0 to 3 are shown as Control 1 to 4. The value
             // is first sent live and then set in the editor.
             view().sendControlValueLive(index, value);
             view().setControlValue(index, value);
             return fmt::format("turn {} to {}", index == 4 ? std::string("ADJUST") : fmt::format("Control {}", index + 1),
                                value);
         }},
        {"rename the sound", 2,
         [=, this] {
             const auto name = drawName();
             view().setPresetName(name);
             return "name the sound " + name;
         }},
        {"Read PCM", 6,
         [this] {
             view().readPCM();
             return std::string("Read PCM");
         }},
        {"Reload from PCM", 2,
         [this] {
             documents_->reloadFromPCM();
             return std::string("Reload from PCM");
         }},
        {"load for editing", 10,
         [=, this] {
             const auto preset = drawPreset();
             if (!preset)
                 return none();
             library().loadLibraryPresetForEditing(*preset, {});
             return "load " + label(*preset) + " for editing";
         }},
        {"load", 3,
         [=, this] {
             const auto preset = drawPreset();
             if (!preset)
                 return none();
             library().loadLibraryPreset(*preset, {});
             return "load " + label(*preset);
         }},
        {"load in the PCM", 3,
         [=, this] {
             const auto preset = drawPreset();
             if (!preset)
                 return none();
             library().loadPresetInPCM(*preset);
             return "load " + label(*preset) + " in the PCM";
         }},
        {"Random FX", 3,
         [this] {
             const double fade = drawFade();
             view().randomFX(fade);
             return fmt::format("Random FX, Fade {} s", fade);
         }},
        {"Wild FX", 1,
         [this] {
             const double fade = drawFade();
             view().wildFX(fade);
             return fmt::format("Wild FX, Fade {} s", fade);
         }},
        {"Random Parameters", 4,
         [this] {
             const auto intensity = allParameterRandomizationIntensities[size_t(draw(3))];
             const double fade = drawFade();
             view().randomParameters(intensity, fade);
             return fmt::format("Random Parameters {}, Fade {} s", rawValue(intensity), fade);
         }},
        {"capture a snapshot", 4,
         [=, this] {
             if (!view().canCaptureComparisonSnapshot())
                 return none();
             const int slot = draw(4);
             view().captureComparisonSnapshot(slot);
             return fmt::format("capture Snapshot {}", slot + 1);
         }},
        {"recall a snapshot", 5,
         [=, this] {
             // Gathers the filled slots first, so the draw falls on a snapshot that exists and a
             // recall is not wasted on an empty slot.
             std::vector<int> captured;
             for (int slot = 0; slot < 4; ++slot)
                 if (view().comparisonSnapshots()[size_t(slot)])
                     captured.push_back(slot);
             if (captured.empty())
                 return none();
             const int slot = captured[size_t(draw(int(captured.size())))];
             const double fade = drawFade();
             view().recallComparisonSnapshot(slot, fade);
             return fmt::format("recall Snapshot {}, Fade {} s", slot + 1, fade);
         }},
        {"Undo", 8,
         [this] {
             view().undo();
             return std::string("Undo");
         }},
        {"Redo", 5,
         [this] {
             view().redo();
             return std::string("Redo");
         }},
        {"move in the history", 2,
         [=, this] {
             const int steps = int(view().editHistorySteps().size());
             if (steps == 0)
                 return none();
             // A history of n steps has n + 1 positions, 0 being the state before the first step.
             // With 3 steps the draw gives 0 to 3, and it may be the position already held.
             const int position = draw(steps + 1);
             view().moveToHistoryPosition(position);
             return fmt::format("move to history position {} of {}", position, steps);
         }},
        {"Revert", 3,
         [=, this] {
             if (!view().canRevertToLoadedPreset())
                 return none();
             view().revertToLoadedPreset();
             return std::string("Revert to Loaded");
         }},
        {"revert a parameter", 2,
         [=, this] {
             std::vector<EditorParameterMetadata> changed;
             for (const auto& m : editable())
                 if (view().parameterDiffersFromBaseline(PCMParameterType(m.key.type), m.key.offset))
                     changed.push_back(m);
             if (changed.empty())
                 return none();
             const auto& m = changed[size_t(draw(int(changed.size())))];
             view().revertParameterToBaseline(PCMParameterType(m.key.type), m.key.offset);
             return fmt::format("revert {} ({})", m.key.label(), m.parameterName);
         }},
        {"Store", 4,
         [=, this] {
             if (!view().effect())
                 return none();
             const int bank = 9 + draw(2);
             const int program = draw(10);
             const auto name = drawName();
             // Noted before the call and with a copy of the sound as it is now. The dump may go
             // out later, and it is the sound at the moment of the request that the register must
             // receive.
             asked_.push_back({bank, program, sanitized(name), view().effect()});
             library().storeInRegister(uint8_t(bank), uint8_t(program), name);
             return fmt::format("store as {} {}", PCMLibraryPreset::locationLabel(uint8_t(bank), uint8_t(program)), name);
         }},
        {"Store a range", 1,
         [=, this] {
             if (!view().effect())
                 return none();
             const int bank = 9 + draw(2);
             const int first = draw(8);
             // The first program is 0 to 7, so the third is at most 9 and the range stays within
             // the ten programs the other actions draw from.
             const std::vector<uint8_t> programs{uint8_t(first), uint8_t(first + 1), uint8_t(first + 2)};
             for (const auto program : programs)
                 asked_.push_back({bank, program, std::nullopt, view().effect()});
             const auto name = drawName();
             library().storeRange(uint8_t(bank), programs, name);
             return fmt::format("store {} into {} and the next two", name,
                                PCMLibraryPreset::locationLabel(uint8_t(bank), uint8_t(first)));
         }},
        {"Copy to a register", 2,
         [=, this] {
             const auto source = drawPreset();
             // A source the device does not hold is passed over, as there would be no sound to
             // expect in the target register.
             if (!source || !deviceProgram(source->bank, source->program))
                 return none();
             const int bank = 9 + draw(2);
             const int program = draw(10);
             const auto name = drawName();
             asked_.push_back({bank, program, sanitized(name), librarySound(source->bank, source->program)});
             library().copyPresetToRegister(*source, uint8_t(bank), uint8_t(program), name);
             return fmt::format("copy {} to {} as {}", label(*source),
                                PCMLibraryPreset::locationLabel(uint8_t(bank), uint8_t(program)), name);
         }},
        {"Rename a register", 2,
         [=, this] {
             const auto preset = drawPreset(true);
             if (!preset)
                 return none();
             const auto name = drawName();
             // A rename is expected to write the slot's sound again under the new name, so the
             // sound is checked as well: a rename that altered it would be found.
             asked_.push_back({preset->bank, preset->program, sanitized(name), librarySound(preset->bank, preset->program)});
             library().renameRegisterPreset(*preset, name);
             return "rename " + label(*preset) + " to " + name;
         }},
        {"Store to the opened register", 1,
         [=, this] {
             const auto opened = view().confirmedLoadedRegisterPreset();
             if (!opened || !view().effect())
                 return none();
             // No new name is given here, so the register must receive the one the editor shows.
             asked_.push_back({opened->bank, opened->program, view().effect()->name, view().effect()});
             view().storeToOpenedRegister();
             return "store to the opened " + label(*opened);
         }},
        {"Send R0/R1", 1,
         [=, this] {
             const auto& awaiting = library().offlineSlotsAwaitingSend();
             if (awaiting.empty() || view().offlineMode())
                 return none();
             const auto& [bank, programs] = *std::next(awaiting.begin(), draw(int(awaiting.size())));
             // Which slots differ is judged again against the bank the device sends for the backup:
             // any slot of the offline bank may go, with its offline sound.
             for (uint8_t program = 0; program < 50; ++program)
                 if (const auto sound = library().offlineRegisterEffect(bank, program))
                     asked_.push_back({bank, program, sound->name, sound});
             const bool backupFirst = chance(2);
             library().sendOfflineRegisterBank(bank, backupFirst);
             return fmt::format("send the offline R{} ({} slots){}", bank - 9, programs.size(),
                                backupFirst ? ", backing it up first" : "");
         }},
        {"Read Library", 2,
         [this] {
             const bool banks = chance(2);
             library().readLibrary(banks);
             return std::string(banks ? "read the Library with R0/R1" : "read the Library names");
         }},
        {"Offline", 3,
         [this] {
             // The words are taken from the mode after the switch, so the trail tells what the
             // session did and not what was asked of it.
             view().setOfflineMode(!view().offlineMode());
             return std::string(view().offlineMode() ? "Offline on" : "Offline off");
         }},
        {"Live Edit", 1,
         [this] {
             view().setOnlineEditing(!view().onlineEditing());
             return std::string(view().onlineEditing() ? "Live Edit on" : "Live Edit off");
         }},
        {"Follow", 1,
         [this] {
             view().setFollowHardwareChanges(!view().followHardwareChanges());
             return std::string(view().followHardwareChanges() ? "Follow on" : "Follow off");
         }},
        {"Send to PCM", 2,
         [this] {
             view().sendToPCM();
             return std::string("Send to PCM");
         }},
        {"front panel", 3,
         [=, this] {
             // Left out while Follow is off: checkSound() has no excuse for a program chosen on
             // the device that the editor was told not to follow.
             if (!view().followHardwareChanges())
                 return none();
             const int bank = draw(3) == 0 ? 9 + draw(2) : draw(9);
             const int program = bank >= 9 ? draw(10) : draw(50);
             const bool sysEx = !chance(3);
             // At least one of the last two arguments is true: without sysEx the second is set,
             // and with it chance(2) decides.
             h_->device.selectFromFrontPanel(bank, program, sysEx, !sysEx || chance(2));
             return fmt::format("the device's user selects {} on the front panel",
                                PCMLibraryPreset::locationLabel(uint8_t(bank), uint8_t(program)));
         }},
        {"choose the MIDI input again", 1,
         [this] {
             auto& transport = view().transport();
             // Kept before the selection is cleared, because afterwards the transport no longer
             // names the input to return to.
             const auto source = transport.selectedSourceID();
             transport.selectSource(std::nullopt);
             transport.selectSource(source);
             return std::string("choose the MIDI input again");
         }},
        {"Save PCM Backup", 1, [this] { return documents_->savePCMBackup(), std::string("Save PCM Backup"); }},
        {"Open PCM Backup", 2, [this] { return documents_->openPCMBackup(), std::string("Open PCM Backup"); }},
        {"Save Offline Preset", 1,
         [this] { return documents_->saveOfflinePreset(), std::string("Save Offline Preset"); }},
        {"Open Offline Preset", 1,
         [this] { return documents_->openOfflinePreset(), std::string("Open Offline Preset"); }},
        {"Save Native Preset", 1, [this] { return documents_->saveNativePreset(), std::string("Save Native Preset"); }},
        {"Open Native Preset", 1, [this] { return documents_->openNativePreset(), std::string("Open Native Preset"); }},
        {"Save Offline Project", 1,
         [this] { return documents_->saveOfflineProject(), std::string("Save Offline Project"); }},
        {"Open Offline Project", 1,
         [this] { return documents_->openOfflineProject(), std::string("Open Offline Project"); }},
        {"Save Snapshot Set", 1, [this] { return documents_->saveSnapshotSet(), std::string("Save Snapshot Set"); }},
        {"Open Snapshot Set", 1, [this] { return documents_->openSnapshotSet(), std::string("Open Snapshot Set"); }},
    };
}

// Runs the items due up to and including the deadline and then moves the clock the rest of the
// way. Unlike settle(), it does not judge how long anything waits, which is why run() also uses it
// to let a session run out after a finding.
void RandomSession::runClockTo(Seconds deadline)
{
    auto& q = h_->queue;
    // The next deadline is asked for anew each time, because an item may queue another that is
    // also due before the end.
    while (q.nextDeadline() && *q.nextDeadline() <= deadline) {
        h_->wallClock = wallStart_ + std::chrono::duration_cast<TimePoint::duration>(
                                         std::chrono::duration<double>(*q.nextDeadline()));
        q.runNext();
        watchTexts();
    }
    // An item may itself have moved the clock past the deadline, and the difference must then not
    // become negative.
    q.advance(std::max(0.0, deadline - q.now()));
}

// Opens the window as step 0, then plays the steps and returns what was found, which is empty when
// the promises held. The checks run in a fixed order after the session has become quiet.
std::vector<RandomSessionFinding> RandomSession::run()
{
    auto& h = *h_;
    auto& v = h.view();
    std::vector<RandomSessionFinding> findings;
    // True when the run stops here.
    const auto found = [&](const char* kind, std::optional<std::string> promise) {
        // A kept promise gives false, so the calls can be joined with ||. The first one that ends
        // the run stops the chain, while in a run that keeps going the later checks still take
        // place.
        if (!promise)
            return false;
        // OSTREL_RANDOM_SESSION_FROM=n, with OSTREL_RANDOM_SESSION_KEEP_GOING=1, passes over what
        // is found before step n, to replay a later finding.
        const char* from = std::getenv("OSTREL_RANDOM_SESSION_FROM");
        // With the variable set to 40, a finding at step 12 is dropped and the session carries on.
        // A text that is not a number gives 0, and then nothing is passed over.
        if (settings_.keepGoing && from && step_ < std::atoi(from)) {
            forgiven_ = true;
            for (int hour = 0; hour < 24 && h.queue.pendingCount() > 0; ++hour)
                runClockTo(h.queue.now() + 3600);
            return false;
        }
        RandomSessionFinding f;
        f.seed = settings_.seed;
        f.step = step_;
        f.kind = kind;
        f.promise = std::move(*promise);
        f.trail.assign(trail_.begin(), trail_.end());
        // OSTREL_RANDOM_SESSION_LOG=1 gives the whole log of the session, for a replay.
        const char* whole = std::getenv("OSTREL_RANDOM_SESSION_LOG");
        const auto& lines = v.eventLogBuffer();
        for (size_t i = whole && *whole == '1' ? lines.size() : std::min<size_t>(lines.size(), 40); i-- > 0;)
            f.log.push_back(lines[i]);
        findings.push_back(std::move(f));
        if (!settings_.keepGoing)
            return true;
        // Judged afresh from here: the difference found is forgiven until the device and the
        // editor agree again, the session let run out.
        forgiven_ = true;
        // Gives the session up to 24 hours of virtual time to finish. The bound is needed because
        // a queue that keeps filling itself would otherwise never let the loop end.
        for (int hour = 0; hour < 24 && h.queue.pendingCount() > 0; ++hour)
            runClockTo(h.queue.now() + 3600);
        return false;
    };
    step_ = 0;
    trail_.push_back("#0 open the window: the start-up read");
    v.observeRouteReadiness();
    if (found("quiet", settle()))
        return findings;
    if (!v.effect())
        found("sound", "the start-up read gave the editor no sound");
    // Nothing has been asked for yet, so any register written during the start-up read is a
    // finding.
    if (found("sound", checkSound()) || found("writes", checkWrites(false)))
        return findings;
    // Called for its records alone: without a move in the history it has nothing to compare, but
    // it notes the first steps and the sound at the starting position.
    checkHistory(false, 0);

    // Built once and kept for the whole run, because chosen points into this list.
    const auto acts = actions();
    const auto faultList = faults();
    int totalWeight = 0;
    for (const auto& a : acts)
        totalWeight += a.weight;
    for (step_ = 1; step_ <= settings_.steps; ++step_) {
        std::string fault;
        // Armed before the action is drawn, so the very first message of the action can already
        // meet the fault.
        if (chance(settings_.faultOneIn)) {
            fault = faultList[size_t(draw(int(faultList.size())))].inject();
            ++tally_.faults;
        }
        // Both are read before the action, which may change them. The step that switches Offline
        // on or off is thereby not judged as one spent offline.
        const bool offlineBefore = v.offlineMode();
        const int positionBefore = v.historyPosition();
        const Seconds startedAt = h.queue.now();
        std::string done;
        const Action* chosen = nullptr;
        // Goes on until an action could be carried out. Actions such as Read PCM return words in
        // any state, so the loop ends; the attempts that came to nothing have still used up draws.
        while (done.empty()) {
            // Takes the weights off the number drawn until it falls below zero. With the first
            // weight 18 and the next 3, numbers 0 to 17 choose the first action and 18 to 20 the
            // second.
            int pick = draw(totalWeight);
            for (const auto& a : acts) {
                if ((pick -= a.weight) < 0) {
                    chosen = &a;
                    break;
                }
            }
            done = chosen->run();
        }
        ++tally_.actions[chosen->name];
        // Written before the session is run, and completed with the resulting status after
        // settle(), so a finding about a session that never became quiet still shows the step that
        // caused it.
        trail_.push_back(
            fmt::format("#{} at {:.2f} s: {}{}", step_, startedAt, done, fault.empty() ? "" : " [" + fault + "]"));
        while (trail_.size() > settings_.trailLength)
            trail_.pop_front();
        const std::string name = chosen->name;
        const bool movedInHistory = name == "Undo" || name == "Redo" || name == "move in the history";
        const auto stuck = settle();
        trail_.back() += fmt::format(" → {}", v.readStatus().value_or("no status"));
        if (found("quiet", stuck))
            return findings;
        // The Offline rule applies when the mode was on both before and after the step. A step
        // that switched it may rightly have talked to the device.
        if (found("sound", checkSound()) || found("writes", checkWrites(offlineBefore && v.offlineMode())) ||
            found("history", checkHistory(movedInHistory, positionBefore)) || found("files", checkFiles()))
            return findings;
        // Takes back whatever the step's fault left armed, since a message it waited for may never
        // have come. Without this a fault would strike in a later step whose trail line does not
        // mention it.
        h.device.clearPendingFaults();
        h.midiSystem->failSysExAfterAcceptance.reset();
        h.midiSystem->holdsSysEx = nullptr;
        h.device.refusesRegisterWrites = false;
        h.device.refusesBankDumps = false;
        h.device.replyDelay = 0.005;
        h.device.lateAnswers.clear();
        ++tally_.steps;
    }
    return findings;
}

} // namespace ostrel::e2e
