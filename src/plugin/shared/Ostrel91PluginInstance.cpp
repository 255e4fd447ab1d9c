/*
 * Ties one editing session to the host. Creation builds the control, session, presentation and
 * automation, connects the host's callbacks, then registers the control and starts observing.
 * Session changes gather into a delayed host sync, which reports values and Snapshot names and
 * updates the state cache; a debounced refresh then tells the host that its state changed. In the
 * other direction a saved state or a program choice from the host changes the session, and a PCM
 * that differs gets the plug-in's sound again. Delayed steps hold the instance weakly, and
 * shutdown drops the callbacks before it leaves the coordinator.
 */
#include "plugin/shared/Ostrel91PluginInstance.h"

#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "midi/FakePCM91Transport.h"
#include "midi/SystemMIDITransport.h"
#include "plugin/shared/Ostrel91Control.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "plugin/shared/Ostrel91PluginSession.h"
#include "plugin/shared/Ostrel91PluginState.h"
#include "plugin/shared/Ostrel91PreviewSink.h"
#include "platform/Utf8.h"

#include <cmath>
#include <unistd.h>

#include <fmt/format.h>

namespace ostrel {

namespace {

constexpr Seconds hostSyncInterval = 1.0;

} // namespace

// A position in this list is the host's program index, both in selectProgram and in
// currentProgramIndex, so its order must not change between them. The language makes the first
// initialisation of a local static safe against concurrent calls.
const std::vector<PCMLibraryPreset>& ostrel91ProgramList()
{
    // Banks P0 to P8 in program order, taken once for the whole process.
    static const std::vector<PCMLibraryPreset> list = [] {
        std::vector<PCMLibraryPreset> presets;
        for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets())
            if (preset.bank <= 8)
                presets.push_back(preset);
        return presets;
    }();
    return list;
}

std::shared_ptr<Ostrel91PluginInstance> Ostrel91PluginInstance::create(int instanceNumber,
                                                                       const Ostrel91HostCallbacks& callbacks,
                                                                       std::shared_ptr<Ostrel91StateCache> stateCache,
                                                                       std::shared_ptr<Ostrel91PluginHost> host)
{
    auto instance =
        std::make_shared<Ostrel91PluginInstance>(ConstructionKey{}, instanceNumber, std::move(stateCache), host);
    auto& self = *instance;
    auto& queue = host->mainQueue();
    self.control_ = std::make_shared<Ostrel91InstanceControl>();
    // Comes before the session, the presentation and the automation are built, because they are
    // given these same settings.
    host->importApplicationDefaults();
    // Until this time selectProgram drops the host's program choices; applyState starts the period
    // anew.
    self.ignoresProgramChangesUntil_ = queue.now() + programChangeQuietTime;

    const bool fake = host->switchIsOn("OSTREL91_FAKE_TRANSPORT");
    std::optional<std::filesystem::path> lastSession;
    std::optional<std::filesystem::path> registerBanks;
    if (fake) {
        if (host->setup().environmentVariable)
            if (auto file = host->setup().environmentVariable("OSTREL91_FAKE_SESSION"))
                lastSession = *file;
    } else {
        // A new instance starts with the application's R0/R1 dumps; its sound comes from the project.
        registerBanks = host->setup().session.paths.registerBanksFile();
    }
    self.session_ = EditorSession::create(host->setup().session, self.makeTransport(), lastSession, registerBanks);
    self.sessionView_ = std::make_shared<EditorSessionViewAdapter>(self.session_);

    const auto& name = host->setup().processName;
    // Narrower than hostIsValidator: a host whose name contains "scanner" still gets the banner
    // and the log file here, although its control never drives the device.
    if (!fake && !name.starts_with("aaxval") && name != "auvaltool" && name != "pluginval") {
        const auto banner = fmt::format("Ostrel 91 plug-in {} · instance {} · host {} (pid {})",
                                        host->setup().pluginVersion, instanceNumber, name, host->setup().processID);
        configureForPlugin(*self.sessionView_, banner, instanceNumber, host->logFile());
    }

    self.presentation_ =
        std::make_shared<CantorelPresentationModel>(*host->setup().session.defaults, host->mainQueue());
    self.presentation_->updateForFrameSize({designWidth, designHeight});
    // The instance owns the presentation, so a strong capture here would form a cycle and neither
    // would be freed.
    self.presentation_->hostResizeRequest = [weak = self.weak_from_this()](CantorelSize size) {
        if (auto alive = weak.lock())
            alive->handleHostResizeRequest(size.width, size.height);
    };

    self.automation_ =
        std::make_unique<Ostrel91Automation>(self.sessionView_, self.control_, host->setup().session.defaults);
    if (fake)
        self.automation_->developerOutput = [host](const std::string& line) { host->printLine(line); };
    // A host value the instance learnt reaches the project's state like a change of the sound.
    self.automation_->hostValuesChanged = [weak = self.weak_from_this()] {
        if (auto alive = weak.lock(); alive && !alive->isShutDown_)
            alive->scheduleStateRefresh();
    };
    if (callbacks.parameterChanged) {
        // The callbacks are captured by value, since the reference is the caller's and may end
        // with this call.
        self.automation_->report = [callbacks](int index, bool notifyHost, double value) {
            callbacks.parameterChanged(callbacks.context, index, value, notifyHost ? 1 : 0);
        };
    }
    // A sink needs both start and stop; with one of them missing there is none.
    if (callbacks.previewStart && callbacks.previewStop)
        self.control_->previewSink = std::make_shared<Ostrel91PreviewSink>(Ostrel91PreviewSink{
            callbacks.context, callbacks.previewStart, callbacks.previewStop, callbacks.hostIsProcessing});
    if (callbacks.stateChanged)
        self.reportStateChanged_ = [callbacks] { callbacks.stateChanged(callbacks.context); };
    if (callbacks.snapshotNames)
        self.reportSnapshotNames_ = [callbacks](const std::string& text) {
            callbacks.snapshotNames(callbacks.context, text.c_str());
        };

    self.session_->logRouteAvailability();
    // Attaches the session to the control and puts it offline until the control is activated. The
    // preview sink and the reporters are in place by then.
    host->coordinator().registerControl(self.control_, self.sessionView_, host->hostIsValidator());
    self.startObservations();
    self.sessionView_->observeRouteReadiness();
    // The host's first values are part of the first state, so learning them changes nothing after.
    self.automation_->syncHostParameters();
    // Bytes already in the cache stay; only an empty cache gets the instance's own first state.
    if (self.stateCache_->bytes().empty())
        self.refreshState(true);
    if (host->switchIsOn("OSTREL91_TEST_PREVIEW"))
        queue.asyncAfter(testPreviewDelay, [weak = self.weak_from_this()] {
            if (auto alive = weak.lock())
                alive->startTestPreview();
        });
    return instance;
}

Ostrel91PluginInstance::Ostrel91PluginInstance(ConstructionKey, int instanceNumber,
                                               std::shared_ptr<Ostrel91StateCache> stateCache,
                                               std::shared_ptr<Ostrel91PluginHost> host)
    : instanceNumber_(instanceNumber), stateCache_(std::move(stateCache)), host_(std::move(host))
{
}

std::shared_ptr<PCM91TransportProtocol> Ostrel91PluginInstance::makeTransport()
{
    auto& queue = host_->mainQueue();
    // The switch wins over a transport factory in the setup, and the system's MIDI is the last
    // choice.
    if (host_->switchIsOn("OSTREL91_FAKE_TRANSPORT"))
        return FakePCM91Transport::create(queue, false);
    if (host_->setup().makeTransport)
        return host_->setup().makeTransport();
    const auto& env = host_->setup().session;
    return EditorSession::makeProgramTransport(env, *env.defaults);
}

void Ostrel91PluginInstance::startObservations()
{
    std::weak_ptr<Ostrel91PluginInstance> weak = weak_from_this();
    observations_.push_back(session_->objectWillChange().connect([weak] {
        if (auto self = weak.lock())
            self->scheduleHostSync();
    }));
    // Runs beside the sync that follows changes: a value that moves without a notice from the
    // session still reaches the host within about a second. Only parameters are synced here, not
    // names or state.
    syncTimer_ = host_->mainQueue().scheduleRepeating(hostSyncInterval, [weak] {
        if (auto self = weak.lock())
            self->automation_->syncHostParameters();
    });
    observations_.push_back(sessionView_->publishedPCMStateRecovery().sink([weak](const auto& recovery) {
        auto self = weak.lock();
        // The same offer may be published again, and its id keeps it from starting a second round.
        // An empty value forgets the id, so a later offer counts as new even with the same one.
        if (!self || !recovery || self->lastRecoveryID_ == recovery->id) {
            if (self && !recovery)
                self->lastRecoveryID_.reset();
            return;
        }
        self->lastRecoveryID_ = recovery->id;
        // Each new offer gets the full number of attempts.
        self->recoveryAttempts_ = 0;
        self->scheduleReconcile(recovery->id);
    }));
}

void Ostrel91PluginInstance::scheduleHostSync()
{
    // Changes that arrive while a sync waits join it, so a burst of twenty within the delay gives
    // one sync.
    if (syncScheduled_ || isShutDown_)
        return;
    syncScheduled_ = true;
    host_->mainQueue().asyncAfter(hostSyncDelay, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->performHostSync();
    });
}

void Ostrel91PluginInstance::performHostSync()
{
    // Cleared before the work, so a change made during this sync schedules another and is not
    // lost.
    syncScheduled_ = false;
    if (isShutDown_)
        return;
    // Comes first so that values learnt here are already part of the state that followState stores
    // below.
    automation_->syncHostParameters();
    auto names = automation_->snapshotNamesText();
    // The host hears of the names only when their text differs from the last one reported.
    if (reportedSnapshotNames_ != names) {
        reportedSnapshotNames_ = names;
        if (reportSnapshotNames_)
            reportSnapshotNames_(names);
    }
    // At most once a host sync, which gathers the session's changes: a save on the host's thread
    // holds an edit 0.05 s after it, while the DAW is told 0.5 s after the last one.
    followState();
    scheduleStateRefresh();
}

void Ostrel91PluginInstance::scheduleStateRefresh()
{
    // Each call restarts the wait. With a delay of 0.5 s, changes at 0, 0.3 and 0.6 s lead to one
    // refresh at 1.1 s.
    if (stateRefresh_)
        stateRefresh_->cancel();
    stateRefresh_ = host_->mainQueue().asyncAfter(stateRefreshDelay, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->refreshState(true);
    });
}

Ostrel91PluginState Ostrel91PluginInstance::ownState() const
{
    Ostrel91PluginState state;
    state.session = pluginStateData(*sessionView_);
    state.editorScale = editorScale_;
    const auto& known = automation_->hostValues();
    // With no value known the list is left out altogether, so applyState does not restore a list
    // of blanks. Otherwise it is kept whole, gaps included, because the position identifies the
    // parameter.
    if (std::any_of(known.begin(), known.end(), [](const auto& value) { return value.has_value(); }))
        state.hostParameters.emplace(known.begin(), known.end());
    if (const int program = currentProgramIndex(); program >= 0)
        state.hostProgram = program;
    return state;
}

// Turns a failed encoding into an empty result; refreshState and followState then leave the cache
// as it was.
std::optional<std::vector<uint8_t>> Ostrel91PluginInstance::encoded(const Ostrel91PluginState& state)
{
    try {
        return state.encoded();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Ostrel91PluginInstance::refreshState(bool reportChange)
{
    auto state = ownState();
    auto bytes = encoded(state);
    if (!bytes)
        return;
    if (keepsUnreadableState_) {
        // Until the sound here changes, the project keeps what it held.
        if (*bytes == stateBeforeUnreadable_)
            return;
        keepsUnreadableState_ = false;
        sessionView_->log(
            "Plug-in: this plug-in's sound now replaces the DAW project's state that could not be read");
    }
    const auto change = stateCache_->setOwn(std::move(state), std::move(*bytes));
    // The host is told only if the cache saw a real change and the caller wants it reported;
    // applyState passes false after a restore, as the host itself has just supplied that state.
    if (change == Ostrel91StateCache::Change::changed && reportChange && reportStateChanged_)
        reportStateChanged_();
}

void Ostrel91PluginInstance::followState()
{
    // While the project keeps a state this version could not read, the debounced refresh alone
    // decides when the sound here replaces it.
    if (keepsUnreadableState_)
        return;
    auto state = ownState();
    if (auto bytes = encoded(state))
        stateCache_->followOwn(std::move(state), std::move(*bytes));
}

void Ostrel91PluginInstance::keepUnreadableState(std::span<const uint8_t> bytes)
{
    // The cache goes on holding the host's original bytes, so a save writes them back unchanged.
    stateCache_->keepHostBytes({bytes.begin(), bytes.end()});
    keepsUnreadableState_ = true;
    // Taken as the mark against which refreshState compares. If encoding fails the mark is empty,
    // and the next state that does encode counts as a change.
    stateBeforeUnreadable_ = encoded(ownState()).value_or(std::vector<uint8_t>{});
}

// Only logs: neither the sound nor the cached state is touched.
void Ostrel91PluginInstance::refuseOversizedState(size_t length)
{
    sessionView_->log(fmt::format("Plug-in: the DAW project's state is too large to read ({} bytes, at most {}); "
                                  "the plug-in keeps the state it has",
                                  length, Ostrel91PluginState::maximumBytes));
}

void Ostrel91PluginInstance::applyState(std::span<const uint8_t> bytes)
{
    Ostrel91PluginState state;
    try {
        // Decoding comes before any change, so a state that fails here leaves the sound, the scale
        // and the host values as they were.
        state = Ostrel91PluginState::decode(bytes);
    } catch (const std::exception& error) {
        sessionView_->log(
            fmt::format("Plug-in: the DAW project's state could not be read ({} bytes)", bytes.size()));
        sessionView_->log(std::string("Plug-in: ") + error.what() + "; the project keeps it as it is");
        keepUnreadableState(bytes);
        return;
    }
    // Such a state names a factory location instead of carrying a sound. It returns before the
    // quiet period, scale and host values are handled, and the refresh reports the resulting state
    // because it differs from the bytes the host passed in.
    if (state.loadPreset) {
        const auto& list = ostrel91ProgramList();
        const auto found = std::find_if(list.begin(), list.end(), [&](const PCMLibraryPreset& p) {
            return PCMLibraryPreset::locationLabel(p.bank, p.program) == *state.loadPreset;
        });
        if (found != list.end())
            loadFactoryPreset(*found, "a Pro Tools factory preset");
        else
            sessionView_->log("Plug-in: unknown factory preset " + shortenedForLog(*state.loadPreset, 40) +
                              " in a Pro Tools preset");
        refreshState(true);
        return;
    }
    // A host may also choose a program while it restores a project; that choice must not replace
    // the sound restored below.
    ignoresProgramChangesUntil_ = host_->mainQueue().now() + programChangeQuietTime;
    if (state.editorScale) {
        // A saved scale outside the allowed range is brought to its nearest limit. It is kept even
        // with no editor open.
        editorScale_ = std::clamp(*state.editorScale, minimumScale, maximumScale);
        if (requestEditorSize) {
            const auto [w, h] = editorSize(editorScale_);
            requestEditorSize(w, h);
        }
    }
    auto sound = PluginSessionRestore::empty;
    if (state.session) {
        sound = restoreFromPluginState(*sessionView_, *state.session);
        // Only the instance that drives the device is online.
        if (control_->session.lock()) {
            // Goes offline in every case and back online only for the active control, so restoring
            // a project cannot leave another instance online.
            sessionView_->setOfflineMode(true);
            if (control_->state() == Ostrel91InstanceControl::State::active)
                sessionView_->setOfflineMode(false);
        }
    }
    // Forgetting comes first, so values from the previous state cannot survive where the new one
    // has none. The sync after it then works from the restored values.
    automation_->forgetHostValues();
    // A sound this version could not restore keeps the instance's own, and the host follows that.
    if (state.hostParameters && sound != PluginSessionRestore::failed)
        automation_->restoreHostValues(*state.hostParameters);
    automation_->syncHostParameters();
    if (sound == PluginSessionRestore::failed) {
        // Comes after the sync, so the mark taken inside includes the new scale and host values,
        // and these do not later pass for a change of the sound.
        keepUnreadableState(bytes);
        return;
    }
    logWhatWasRestored(state, sound == PluginSessionRestore::restored, bytes.size());
    // The host's bytes go in before the instance's own state is set, and the protection flag must
    // be off by then, or refreshState could return early. The refresh stays silent, so it does not
    // mark a freshly opened project as changed.
    stateCache_->keepHostBytes({bytes.begin(), bytes.end()});
    keepsUnreadableState_ = false;
    refreshState(false);
    if (host_->switchIsOn("OSTREL91_FAKE_TRANSPORT")) {
        int filled = 0;
        for (const auto& slot : sessionView_->comparisonSnapshots())
            filled += slot.has_value();
        const auto& effect = session_->effect();
        host_->printLine(
            fmt::format("Ostrel 91 restored state: {} bytes, instance {}, Snapshots {}, effect {}, scale {}",
                        bytes.size(), instanceNumber_, filled, effect ? effect->name : "none", editorScale_));
    }
}

void Ostrel91PluginInstance::logWhatWasRestored(const Ostrel91PluginState& state, bool restoredSound,
                                                size_t byteCount)
{
    // The count picks the wording: 1 gives "1 host parameter", 3 gives "3 host parameters". A
    // state without sound or values is logged as ignored.
    const size_t values = state.hostParameterValueCount();
    const auto parameters = fmt::format("{} host parameter{}", values, values == 1 ? "" : "s");
    if (restoredSound)
        sessionView_->log(fmt::format("Restored the plug-in state from the DAW project ({} bytes): the sound{}",
                                      byteCount, values > 0 ? " and " + parameters : ""));
    else if (values > 0)
        sessionView_->log(fmt::format(
            "Restored the plug-in state from the DAW project ({} bytes): {}; it holds no sound", byteCount, parameters));
    else
        sessionView_->log(fmt::format(
            "Ignored an empty plug-in state from the DAW ({} bytes): it holds no sound and no host parameters",
            byteCount));
}

double Ostrel91PluginInstance::scaleOfFrame(double width, double height)
{
    // The smaller ratio makes the whole design fit: a frame of twice the design width but only its
    // height gives 1, not 2, before the limits apply.
    const double scale = std::min(width / designWidth, height / designHeight);
    // NaN fails every comparison and would slip past the limits, so it is caught first. An
    // infinite scale also gives the minimum, not the maximum.
    if (!std::isfinite(scale) || scale <= minimumScale)
        return minimumScale;
    return std::min(scale, maximumScale);
}

std::pair<double, double> Ostrel91PluginInstance::editorSize(double scale)
{
    return {std::round(designWidth * scale), std::round(designHeight * scale)};
}

void Ostrel91PluginInstance::editorFrameDidChange(double width, double height)
{
    presentation_->updateForFrameSize({width, height});
    const double scale = scaleOfFrame(width, height);
    // editorSize rounds to whole units, so a frame can come back with a slightly different scale.
    // Differences up to 0.001 are ignored and do not mark the project as changed.
    if (std::abs(scale - editorScale_) > 0.001) {
        editorScale_ = scale;
        scheduleStateRefresh();
    }
}

void Ostrel91PluginInstance::handleHostResizeRequest(double width, double height)
{
    const double scale = scaleOfFrame(width, height);
    const bool editorOpen = static_cast<bool>(requestEditorSize);
    // Small steps with an open editor are not logged, so a drag does not fill the log: from 1.00
    // to 1.04 is silent, from 1.00 to 1.10 is logged. Without an editor each request is logged.
    if (!(editorOpen && std::abs(scale - editorScale_) <= 0.05))
        sessionView_->log(
            fmt::format("Editor scale {:.2f} asked for{}", scale, editorOpen ? "" : " with no editor open"));
    // Kept even without an editor, so the scale still enters the saved state.
    editorScale_ = scale;
    if (editorOpen) {
        const auto [w, h] = editorSize(scale);
        requestEditorSize(w, h);
    }
    scheduleStateRefresh();
}

int Ostrel91PluginInstance::currentProgramIndex() const
{
    const auto facts = sessionView_->presetFacts();
    std::optional<PCMLibraryPreset> preset = facts.loadedLibraryPreset;
    // A register has no place in the host's program list, so the factory preset that the sound is
    // based on stands in for it.
    if (!preset || isRegisterBank(preset->bank))
        preset = facts.activeFactoryBasePreset;
    if (!preset)
        return -1;
    const auto& list = ostrel91ProgramList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].bank == preset->bank && list[i].program == preset->program)
            return static_cast<int>(i);
    // Also the result for a preset outside banks P0 to P8, which the list leaves out.
    return -1;
}

void Ostrel91PluginInstance::selectProgram(int index)
{
    const auto& list = ostrel91ProgramList();
    // Choosing the program already shown does nothing, so a host that repeats its choice does not
    // reload the preset over the user's edits.
    if (index < 0 || static_cast<size_t>(index) >= list.size() || index == currentProgramIndex())
        return;
    if (host_->mainQueue().now() < ignoresProgramChangesUntil_) {
        // The index counts from 0 and the log from 1: index 4 appears as program 5.
        sessionView_->log(fmt::format(
            "Plug-in: the host chose program {} while restoring the project; the project's sound stays", index + 1));
        return;
    }
    loadFactoryPreset(list[static_cast<size_t>(index)], "the DAW's preset menu");
}

void Ostrel91PluginInstance::loadFactoryPreset(const PCMLibraryPreset& preset, const std::string& source)
{
    sessionView_->log("Plug-in: " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " " +
                                   preset.name + " from " + source);
    sessionView_->loadLibraryPresetForEditing(preset);
}

void Ostrel91PluginInstance::scheduleReconcile(const UUID& id)
{
    // The id travels with the delayed step, which can then tell whether the same offer is still
    // open when it runs.
    host_->mainQueue().asyncAfter(reconcileDelay, [weak = weak_from_this(), id] {
        if (auto self = weak.lock())
            self->reconcileWithPCM(id);
    });
}

void Ostrel91PluginInstance::reconcileWithPCM(const UUID& id)
{
    if (isShutDown_)
        return;
    const auto& pending = sessionView_->pendingPCMStateRecovery();
    // The offer may have been settled or replaced during the delay; a replacement has its own
    // scheduled step.
    if (!pending || pending->id != id)
        return;
    // Returning here schedules nothing more, so the attempts end and the offer stays pending. An
    // instance that does not drive the device must not send its sound.
    if (control_->state() != Ostrel91InstanceControl::State::active || recoveryAttempts_ >= reconcileAttemptLimit)
        return;
    if (++recoveryAttempts_ == 1)
        sessionView_->log(
            "Plug-in: the PCM differs from the plug-in; the plug-in's sound goes back to the PCM");
    // The same answer the application's recovery alert gives with Restore to PCM.
    // A copy: the answer settles the offer the reference points at.
    const PCMStateRecovery recovery = *pending;
    sessionView_->restoreEditedSoundToPCM(recovery);
    const auto& after = sessionView_->pendingPCMStateRecovery();
    // The same offer still pending means the restore has not settled it, so another attempt
    // follows after the delay until the limit is reached.
    if (after && after->id == id)
        scheduleReconcile(id);
}

void Ostrel91PluginInstance::startTestPreview()
{
    auto player = IRPreviewPlayer::shared();
    // The preview was scheduled at creation, so it starts only if this instance has become active
    // by now.
    if (isShutDown_ || control_->state() != Ostrel91InstanceControl::State::active || !player)
        return;
    player->setEnabled(true);
    // The player is shared and may outlive this instance, so the log function holds the host and
    // not the instance.
    player->setLog([host = host_](const std::string& message) { host->printLine("Ostrel 91 preview: " + message); });
    const bool started = player->preview(0, 0);
    host_->printLine(fmt::format("Ostrel 91 test preview started: {}, problem: {}", started ? "true" : "false",
                                 player->lastProblem().value_or("none")));
}

int Ostrel91PluginInstance::parameterUnderMouse()
{
    if (!targetUnderMouse)
        return -1;
    const auto target = targetUnderMouse();
    if (!target)
        return -1;
    // A target without a host parameter gives -1, the same answer as no editor or nothing under
    // the mouse.
    const auto index = automation_->hostParameterIndex(*target);
    if (host_->switchIsOn("OSTREL91_FAKE_TRANSPORT"))
        host_->printLine(
            fmt::format("Ostrel 91 parameter under the mouse: {} ({})", index.value_or(-1), target->text()));
    return index.value_or(-1);
}

void Ostrel91PluginInstance::shutdown()
{
    if (isShutDown_)
        return;
    // Set before the rest, so a sync or reconcile step that is still waiting returns at once, and
    // changes made below schedule no new sync.
    isShutDown_ = true;
    if (host_->switchIsOn("OSTREL91_FAKE_TRANSPORT")) {
        const auto& lines = sessionView_->eventLogBuffer();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (line->find("Undo") != std::string::npos || line->find("Redo") != std::string::npos)
                host_->printLine(fmt::format("Ostrel 91 instance {} log: {}", instanceNumber_, *line));
    }
    // The callbacks lead to the editor and the processor, which may be going away. They are
    // dropped before the steps below change the session.
    requestEditorSize = nullptr;
    targetUnderMouse = nullptr;
    automation_->report = nullptr;
    reportSnapshotNames_ = nullptr;
    reportStateChanged_ = nullptr;
    observations_.clear();
    syncTimer_.cancel();
    if (stateRefresh_)
        stateRefresh_->cancel();
    // May activate the instance that drove the device before this one.
    host_->coordinator().unregisterControl(control_.get());
    // The sink holds the processor's context and function pointers, so the control must not keep
    // it.
    control_->previewSink.reset();
    // Unregistering does not change this control's state, so the session is put offline here
    // directly.
    sessionView_->setOfflineMode(true);
}

} // namespace ostrel
