/*
 * Builds an editing session in two steps, restores saved state and holds the edited sound. The
 * constructor composes the concerns in `parts_` and then wraps the transport; a `create` function
 * finishes the work, because weak references to the session need a shared pointer that already
 * owns it. Messages pass from the transport's callbacks to the link and reading concerns, and
 * requests leave through `deviceRequestSend`. The sound, its product and the status texts live in
 * `edit_`, beside the presentation slices; the accessors read and publish these or combine them
 * with the state of the concerns.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/LastSessionFile.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "midi/MidiSystem.h"
#include "midi/SystemMIDITransport.h"
#include "platform/UserDefaults.h"

#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/core/SelectedEndpoints.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/StartupRead.h"
#include <algorithm>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

using TransportMaker = std::function<std::shared_ptr<PCM91TransportProtocol>()>;

// Presence alone counts: a setting with an empty value is still set. `name` must not be null,
// since the lookup builds a string from it.
bool hasSetting(const std::map<std::string, std::string>& settings, const char* name)
{
    return settings.find(name) != settings.end();
}

} // namespace

// The order matters. The log file is attached before the connection history is followed, so those
// entries can reach it, and the cache's file is named before `restoreAndObserve` restores from it.
// The two closing log entries come after the restore.
std::shared_ptr<EditorSession> EditorSession::create(EditorSessionEnvironment environment)
{
    // The null transport tells the constructor to make one itself, from the environment's factory
    // or else through `makeProgramTransport`.
    auto session = std::make_shared<EditorSession>(ConstructionKey{}, std::move(environment), nullptr);
    // The parameter has been moved into the session, so from here on the settings are read from
    // the session's own copy.
    auto& env = session->environment_;
    const auto& developer = env.developerEnvironment;

    // The benchmark and guide-capture tools run without a log of their own.
    if (!hasSetting(developer, "PCM91_RESIZE_BENCHMARK") && !hasSetting(developer, "PCM91_GUIDE_CAPTURE_DIR")) {
        // The limit of 5 counts the new log too: with five older logs in the folder, opening a
        // sixth leaves the new one and four others. A factory in the environment receives the same
        // limit and must apply it itself.
        const fs::path directory = env.paths.applicationLogs();
        if (env.openLogFile) {
            session->parts().context.eventLog().writeTo(env.openLogFile(directory, 5, env.wallClock()));
        } else {
            session->parts().context.eventLog().writeTo(
                DiagnosticLogFile::open(directory, 5, env.wallClock(), env.shortVersion, env.makeSerialQueue));
        }
    }
    // The register-bank copy sits in the same folder as the last-session file, so moving that
    // file's location moves both.
    session->parts().library.bankCache().setSavedCopyFile(session->parts().files.lastSession().file().parent_path() /
                                                          "Register Banks.json");
    session->installTransportCallbacks();
    session->startConnectionHistoryLogging();
    session->startRouteObservation();
    session->restoreAndObserve(session->parts().files.lastSession().file(), true);
    // Null when the run has no log file, either because a developer setting turned it off or
    // because it could not be opened. The session then runs on without one.
    if (const auto& file = session->parts().context.eventLog().file())
        session->parts().context.eventLog().log("Diagnostic log file: " + file->url().string());
    session->logRouteAvailability();
    return session;
}

// Leaves out the log file, the connection history and the observation that keeps the session file
// current. An absent `lastSessionFile` skips that restore, while the register-bank restore is
// still called and works from whatever file was set here. A null `transport` is not an error: the
// constructor then makes one.
std::shared_ptr<EditorSession> EditorSession::create(EditorSessionEnvironment environment,
                                                     std::shared_ptr<PCM91TransportProtocol> transport,
                                                     std::optional<fs::path> lastSessionFile,
                                                     std::optional<fs::path> registerBankCacheFile)
{
    auto session = std::make_shared<EditorSession>(ConstructionKey{}, std::move(environment), std::move(transport));
    session->parts().library.bankCache().setSavedCopyFile(std::move(registerBankCacheFile));
    session->installTransportCallbacks();
    session->startRouteObservation();
    session->restoreAndObserve(lastSessionFile, false);
    return session;
}

// Each step uses what the ones before it set up: the folders need the defaults, the parts need the
// settings, and the first Library list needs the parts. No shared pointer owns the session yet, so
// `weak_from_this` is empty and work given to `asyncOnMain` in here would be dropped. Callbacks
// are therefore installed later, by `create`.
EditorSession::EditorSession(ConstructionKey, EditorSessionEnvironment environment,
                             std::shared_ptr<PCM91TransportProtocol> givenTransport)
    : environment_(std::move(environment))
{
    // Names the member, not the parameter, which was emptied by the move above.
    auto& env = environment_;
    defaults_ = env.defaults ? env.defaults : std::make_shared<UserDefaults>(env.paths.defaultsFile());
    folders_ = env.folders ? env.folders : std::make_shared<PresetLibraryFolders>(env.paths, *defaults_);
    // A generator from the environment makes the tokens of `makeToken` repeatable; otherwise each
    // session seeds its own from the random device.
    random_ = env.random ? env.random : std::make_shared<std::mt19937_64>(std::random_device{}());
    // Random Parameters draws from the system's secure generator unless a test seeded the session.
    parameterDraws_ = SessionRandomSource(env.random);
    // The parts receive a session whose `transport_` is still null, so nothing that runs while
    // they are built may call `transport()`.
    parts_ = std::make_unique<EditorSessionParts>(*this);

    // The Library's first list is the session's first use of the device map, which loads it.
    auto presets = parts_->metadata.deviceMap().factoryLibraryPresets();
    // The register placeholders go after the factory presets, so the Library has entries for the
    // registers before any of them has been read.
    const auto& registers = PCMLibraryPreset::registerPlaceholders();
    presets.insert(presets.end(), registers.begin(), registers.end());
    parts_->library.scans().presets() = std::move(presets);
    parts_->library.scans().status() = parts_->metadata.deviceMap().libraryCatalogStatus();

    const std::string decodeLabel = "com.cantorel.sysex-decode";
    // Decoding gets a serial queue of its own. The environment's factory and the thread-backed
    // fallback receive the same label.
    parts_->link.ingress().useDecodeQueue(env.makeSerialQueue ? env.makeSerialQueue(decodeLabel)
                                                              : std::make_unique<ThreadSerialQueue>(decodeLabel));

    // A transport passed in wins, then the environment's factory, then the program's own.
    // Whichever it is, `transport_` is set when the constructor ends, and the rest of the class
    // dereferences it without a check.
    if (!givenTransport)
        givenTransport = env.makeSystemTransport ? env.makeSystemTransport() : makeProgramTransport(env, *defaults_);
    transport_ = std::make_unique<AnyPCM91Transport>(std::move(givenTransport));
}

// `env.mainQueue` must not be null, as it is dereferenced for the connector. `defaults` is passed
// on by address and not owned here; in a session `defaults_` keeps it, and being declared before
// `transport_` it is destroyed after it.
std::shared_ptr<PCM91TransportProtocol> EditorSession::makeProgramTransport(const EditorSessionEnvironment& env,
                                                                           UserDefaults& defaults)
{
    SystemMIDITransport::Environment system;
    system.mainQueue = env.mainQueue;
    system.defaults = &defaults;
    if (env.makeMidiSystem)
        system.system = env.makeMidiSystem();
    system.makeConnector = SystemMIDITransport::blueZConnectorFactory(*env.mainQueue, defaults);
    system.wallClock = env.wallClock;
    system.developerEnvironment = env.developerEnvironment;
    return SystemMIDITransport::create(std::move(system));
}

void EditorSession::logRouteAvailability()
{
    // What the transport found while it was made is in its history already, which the log
    // follows only from here on. Both can be true at once: the direct Bluetooth route needs no
    // ALSA, so its absence is worth a line of its own.
    if (const auto problem = transport_->systemMIDIUnavailableReason())
        parts_->context.eventLog().log("MIDI: " + *problem);
    if (const auto bluetooth = transport_->bluetoothUnavailableReason())
        parts_->context.eventLog().log("Bluetooth: " + *bluetooth + " Nothing searches for the MD-BT01.");
}

EditorSession::~EditorSession()
{
    // The transport outlives nothing of ours: its callbacks hold the session weakly, but a message
    // delivered while the wrapper goes must not reach a half-released session.
    if (transport_) {
        // Destruction runs in reverse order of declaration, so `transport_` goes first, while
        // `edit_` and `parts_` still exist. Clearing the callbacks before that keeps its teardown
        // from calling into the session.
        transport_->onWillSendSysEx = nullptr;
        transport_->setOnSysEx(nullptr);
        transport_->setOnChannelMessage(nullptr);
    }
}

// The environment's provider is asked on every call and its answer is not kept here; without a
// provider the process-wide map is used.
std::shared_ptr<const DeviceMap> EditorSession::deviceMap() const
{
    return environment_.deviceMap ? environment_.deviceMap() : DeviceMap::shared();
}

std::filesystem::path EditorSession::nativePresetsFolder() const
{
    return folders_->nativePresets();
}

// Advances `random_` with each call, so with a seeded generator the tokens depend on how many were
// drawn before.
UUID EditorSession::makeToken()
{
    return UUID::random(*random_);
}

// The queued block holds the session weakly, so waiting work does not prolong its life. Once the
// block runs, `self` keeps the session alive until `work` returns, even if the last other owner
// lets go meanwhile.
void EditorSession::asyncOnMain(std::function<void(EditorSession&)> work)
{
    mainQueue().async([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

// Must run after a shared pointer owns the session: before that the weak pointer would be empty
// and every callback would silently do nothing.
void EditorSession::installTransportCallbacks()
{
    std::weak_ptr<EditorSession> weak = weak_from_this();
    // Called for an outgoing message before it is sent, so the product proof and the answer order
    // already know the request when its answer arrives.
    transport_->onWillSendSysEx = [weak](const std::vector<uint8_t>& bytes) {
        if (auto self = weak.lock()) {
            self->parts().link.productProof().recordOutgoing(bytes);
            self->parts().reading.answerOrder().willSend(bytes);
        }
    };
    transport_->setOnSysEx([weak](const std::vector<uint8_t>& bytes) {
        if (auto self = weak.lock())
            self->parts().link.ingress().arrived(bytes);
    });
    transport_->setOnChannelMessage([weak](const std::vector<uint8_t>& bytes) {
        if (auto self = weak.lock())
            self->parts().link.ingress().channelMessage(bytes);
    });
}

// `transport_` is looked up at each send, not when the function is made. A lane can therefore take
// it while the parts are being built and the transport does not exist yet, provided it sends
// nothing until later.
DeviceRequestLane::Send EditorSession::deviceRequestSend()
{
    // The lane lives inside the session and calls this only while it does.
    return [this](std::vector<uint8_t> request, MIDISendCompletion completion) {
        transport_->send(std::move(request), std::move(completion));
    };
}

void EditorSession::startRouteObservation()
{
    parts_->reading.startupRead().observeRoute();
}

// Restores first and observes afterwards, so that the values put back are not taken for changes to
// be saved.
void EditorSession::restoreAndObserve(const std::optional<fs::path>& lastSessionFile, bool observesPersistence)
{
    parts_->library.nativePresetFiles().scan();
    // Both folders are created when missing; a folder that cannot be made is not the session's
    // concern at start-up.
    try {
        // Called for its side effect of creating the folder; the path it returns is not needed.
        // Each folder has its own `try`, so a failure with this one does not keep the snapshots
        // folder from being made.
        folders_->offlinePresets();
    } catch (const std::exception&) {
    }
    try {
        folders_->snapshots();
    } catch (const std::exception&) {
    }
    if (lastSessionFile)
        parts_->files.lastSession().restore(*lastSessionFile);
    // Takes no path: the file was given earlier through `setSavedCopyFile`, which both `create`
    // functions call before this point.
    parts_->library.bankCache().restoreRegisterBankCache();
    if (observesPersistence)
        parts_->files.lastSession().startObserving();
    startPublishTrace();
}

// Gives nothing without a loaded effect, for a negative offset, for one past the end of its list,
// and for system parameters, which the effect is not asked for. With three patchable parameters,
// offsets 0 to 2 have a value and 3 has none.
std::optional<PCMParameterValue> EditorSession::parameterValue(PCMParameterType type, int offset) const
{
    const auto& current = effect();
    if (!current || offset < 0)
        return std::nullopt;
    switch (type) {
    case PCMParameterType::system: return std::nullopt;
    case PCMParameterType::patchable:
        if (size_t(offset) < current->type1Parameters.size())
            return current->type1Parameters[size_t(offset)];
        return std::nullopt;
    case PCMParameterType::nonPatchable:
        if (size_t(offset) < current->type2Parameters.size()) {
            // The 16-bit value is split into two bytes: 300 is 0x012C, so the low byte becomes
            // 0x2C (44) and the high byte 0x01.
            const uint16_t value = current->type2Parameters[size_t(offset)];
            PCMParameterValue result;
            result.tempoMode = false;
            result.lowByte = uint8_t(value & 0xFF);
            result.highByte = uint8_t(value >> 8);
            return result;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- The root's own state and the arbitration between concerns

EditorMetadataPresentationState& EditorSession::metadataPresentation()
{
    return metadataPresentation_;
}

const EditorMetadataPresentationState& EditorSession::metadataPresentation() const
{
    return metadataPresentation_;
}

EditorMetadataDiscoveryPresentationState& EditorSession::metadataDiscoveryPresentation()
{
    return metadataDiscoveryPresentation_;
}

const EditorMetadataDiscoveryPresentationState& EditorSession::metadataDiscoveryPresentation() const
{
    return metadataDiscoveryPresentation_;
}

EditorParameterDisplayState& EditorSession::parameterDisplayPresentation()
{
    return parameterDisplayPresentation_;
}

const EditorParameterDisplayState& EditorSession::parameterDisplayPresentation() const
{
    return parameterDisplayPresentation_;
}

EditorSoftRowPresentationState& EditorSession::softRowPresentation()
{
    return softRowPresentation_;
}

const EditorSoftRowPresentationState& EditorSession::softRowPresentation() const
{
    return softRowPresentation_;
}

EditorDiagnosticPresentationState& EditorSession::diagnosticPresentation()
{
    return diagnosticPresentation_;
}

const EditorDiagnosticPresentationState& EditorSession::diagnosticPresentation() const
{
    return diagnosticPresentation_;
}

MainQueue& EditorSession::mainQueue() const
{
    return *environment_.mainQueue;
}

const EditorSessionEnvironment& EditorSession::environment() const
{
    return environment_;
}

AnyPCM91Transport& EditorSession::transport() const
{
    return *transport_;
}

EditorSessionTimings& EditorSession::timings()
{
    return timings_;
}

const EditorSessionTimings& EditorSession::timings() const
{
    return timings_;
}

void EditorSession::startConnectionHistoryLogging()
{
    parts_->context.eventLog().followConnectionHistory(*transport_);
}

// Shows the live value, so a caller that needs the sound from before a `setEffect` must copy it
// first.
const std::optional<PCMEffect>& EditorSession::effect() const
{
    return edit_.effectStorage.get();
}

PCMProductID EditorSession::sourceProduct() const
{
    return edit_.sourceProduct;
}

void EditorSession::setSourceProduct(PCMProductID product)
{
    edit_.sourceProduct = product;
}

void EditorSession::adoptSourceProduct(PCMProductID product)
{
    // The new product is already stored when the metadata reset runs, so code reached from there
    // reads the new one through `sourceProduct()`.
    if (edit_.sourceProduct.setIfChanged(product))
        parts_->metadata.resets().sourceProductChanged();
}

bool EditorSession::isDirty() const
{
    return edit_.isDirtyStorage;
}

const std::optional<PCMEffect>& EditorSession::savedModifiedEffect() const
{
    return edit_.savedModifiedEffectStorage.get();
}

const std::optional<std::string>& EditorSession::errorText() const
{
    return edit_.errorText.get();
}

bool EditorSession::isReadingCurrentBuffer() const
{
    return edit_.isReadingCurrentBuffer;
}

void EditorSession::setIsReadingCurrentBuffer(bool reading)
{
    edit_.isReadingCurrentBuffer.setIfChanged(reading);
}

const std::optional<std::string>& EditorSession::readStatus() const
{
    return edit_.readStatus.get();
}

void EditorSession::setReadStatus(std::optional<std::string> status)
{
    // A plain assignment, without the comparison that `setIfChanged` makes for the reading flag
    // above.
    edit_.readStatus = std::move(status);
}

const Published<std::optional<PCMEffect>>& EditorSession::publishedEffect() const
{
    return edit_.effectStorage;
}

const Published<std::optional<std::string>>& EditorSession::publishedErrorText() const
{
    return edit_.errorText;
}

const Published<std::optional<std::string>>& EditorSession::publishedReadStatus() const
{
    return edit_.readStatus;
}

const std::vector<EditorParameterMetadata>& EditorSession::editorMetadata() const
{
    return metadataPresentation_.editorMetadata;
}

double EditorSession::metadataProgress() const
{
    return metadataDiscoveryPresentation_.progress;
}

void EditorSession::setMetadataProgress(double progress)
{
    metadataDiscoveryPresentation_.progress.setIfChanged(progress);
}

const std::string& EditorSession::metadataStatus() const
{
    return metadataDiscoveryPresentation_.status.get();
}

const SoftRowCatalogState& EditorSession::softRowCatalogState() const
{
    return softRowPresentation_.catalogState.get();
}

void EditorSession::setSoftRowCatalogState(SoftRowCatalogState state)
{
    softRowPresentation_.catalogState.setIfChanged(state);
}

// Read from the transport at each call and not kept, so the checks below judge an answer by the
// route selected now, not by the one selected when its request went out.
SelectedEndpoints EditorSession::selectedEndpoints() const
{
    return {transport_->selectedSourceID(), transport_->selectedDestinationID()};
}

bool EditorSession::messageMatchesRoute(PCMProductID product, uint8_t deviceID,
                                        const VerboseSuppressionRoute& route) const
{
    return selectedEndpoints().mayAnswer(route, product, deviceID);
}

bool EditorSession::activeReadRouteIsSelected(const std::vector<VerboseSuppressionRoute>& routes) const
{
    return selectedEndpoints().carryAny(routes);
}

bool EditorSession::isLiveEditingEnabled() const
{
    return parts_->files.settings().onlineEditing() && !parts_->files.offline().soundAwaitsSend() &&
           !parts_->files.offline().isOn();
}

bool EditorSession::unkeyedRequestOwnsTheWire() const
{
    return parts_->library.writes().isWriting() || parts_->library.bankReads().isRequesting();
}

const std::shared_ptr<EditorSessionPublishTrace>& EditorSession::publishTrace() const
{
    return publishTrace_;
}

const PresetLibraryFolders& EditorSession::libraryFolders() const
{
    return *folders_;
}

std::optional<EditorParameterMetadata> EditorSession::mappedSoftRowMetadata(const std::string& name)
{
    return parts_->metadata.softRowCache().mappedEntry(name, editorMetadata());
}

// A name passed in wins; without one, the device map looks the number up with the published
// descriptors. The name goes to the cache as a function, so that lookup happens only if the cache
// asks for it.
std::optional<EditorParameterMetadata> EditorSession::softRowMetadata(uint8_t number,
                                                                      const std::optional<std::string>& name)
{
    return parts_->metadata.softRowCache().entryAt(
        number, effect(),
        [&] {
            return name ? name
                        : parts_->metadata.deviceMap().softRowName(number, softRowPresentation_.descriptors.get());
        },
        editorMetadata());
}

// For the codes none, 5, 255, 225 and 5 only code 5 is looked up, and its key appears once in the
// result, at the place of its first appearance.
std::vector<PCMParameterKey> EditorSession::softRowParameterMetadata(const std::vector<std::optional<uint8_t>>& codes)
{
    std::vector<PCMParameterKey> keys;
    const auto& descriptors = softRowPresentation_.descriptors.get();
    for (const auto& code : codes) {
        // Positions without a code are skipped, as are 255 and the codes 224 to 227, both ends
        // included; 223 and 228 are looked up normally.
        if (!code || *code == 255 || (*code >= 224 && *code <= 227))
            continue;
        const auto named = descriptors.find(*code);
        // A code the descriptors do not list is passed without a name, which makes
        // `softRowMetadata` fall back to the device map.
        const auto entry = softRowMetadata(
            *code, named == descriptors.end() ? std::nullopt : std::optional<std::string>(named->second));
        // Compares keys, not codes, because two different codes can lead to the same parameter. A
        // code without metadata adds nothing.
        if (entry && std::find(keys.begin(), keys.end(), entry->key) == keys.end())
            keys.push_back(entry->key);
    }
    return keys;
}

const std::vector<PCMSoftRowDescriptor>& EditorSession::softRowCatalog() const
{
    return softRowPresentation_.catalog.get();
}

// Offline, the offline registers answer, and the bank is checked first so that they are not asked
// about a bank that holds no registers. Otherwise the cache of dumped banks answers, and the bank
// goes to it unchecked.
bool EditorSession::registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const
{
    return parts_->files.offline().isOn()
               ? isRegisterBank(bank) && parts_->library.offlineRegisters().effect(bank, program).has_value()
               : parts_->library.bankCache().hasDumpedRegisterEffect(bank, program);
}

// The sound comes last, because setting it notifies its observers: by then the identity and the
// product are those of the recorded state, and metadata of a different product has been reset.
void EditorSession::restoreHistoryContext(const EditorHistoryState& state)
{
    parts_->identity.soundIdentity().restore(state);
    adoptSourceProduct(state.sourceProduct);
    setEffect(state.effect);
}

SessionEventLog& EditorSession::eventLog()
{
    return parts_->context.eventLog();
}

const SessionEventLog& EditorSession::eventLog() const
{
    return parts_->context.eventLog();
}

} // namespace ostrel
