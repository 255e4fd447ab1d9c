/*
 * Runs MIDI through one sequencer handle shared by the owner's calls, an input thread that polls
 * and decodes, and a serial queue that writes long dumps. createClient must come first, since both
 * port methods work on the handle it opens; createInputPort then starts the input thread and
 * createOutputPort the queue. Sends, port queries and source connections take the state's mutex,
 * while input is read without it. Both stored callbacks run on the input thread. The destructor
 * raises `closing`, stops the two workers and closes the handle last.
 */
#include "midi/AlsaSequencerMidiSystem.h"

#include "platform/Logger.h"
#include "platform/SerialQueue.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include <fmt/format.h>

namespace ostrel {

namespace {

// Maps libasound's convention to a status: negative is an error, anything else success. Zero is
// not the only good value, because creating a port returns its number: 3 gives no error, while -2
// gives an error with code -2 and its text.
MidiStatus alsaError(int code)
{
    if (code >= 0)
        return std::nullopt;
    return MidiSystemError{code, snd_strerror(code)};
}

// SysEx goes out in chunks the sequencer's pool always has room for.
constexpr size_t sysExChunkSize = 256;

struct ClientNames {
    std::string client;
    std::string cardName;
    std::string cardDriver;
    bool isBluetoothDaemon = false;
};

// Gives an empty string when the process has already gone or its entry cannot be read. The kernel
// cuts these names to 15 characters, which leaves room for the 10 of "bluetoothd" that namesOf
// compares with.
std::string processName(int pid)
{
    std::ifstream comm(fmt::format("/proc/{}/comm", pid));
    std::string name;
    std::getline(comm, name);
    return name;
}

// Collects what can be learned about a client. Each lookup may fail by itself and then leaves its
// field empty, so callers test the strings before using them.
ClientNames namesOf(snd_seq_client_info_t* info)
{
    ClientNames names;
    names.client = snd_seq_client_info_get_name(info);
    const int card = snd_seq_client_info_get_card(info);
    // A negative card number means the client belongs to no sound card, as with an ordinary
    // program; both card names then stay empty.
    if (card >= 0) {
        char* name = nullptr;
        if (snd_card_get_name(card, &name) == 0 && name) {
            names.cardName = name;
            // snd_card_get_name allocates the string and leaves it to the caller to free.
            free(name);
        }
        // The driver's name is not part of the sequencer's client data, so the card's control
        // device is opened for it and closed again at once.
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, fmt::format("hw:{}", card).c_str(), 0) == 0) {
            snd_ctl_card_info_t* cardInfo = nullptr;
            snd_ctl_card_info_alloca(&cardInfo);
            if (snd_ctl_card_info(ctl, cardInfo) == 0)
                names.cardDriver = snd_ctl_card_info_get_driver(cardInfo);
            snd_ctl_close(ctl);
        }
    }
    const int pid = snd_seq_client_info_get_pid(info);
    // Kernel clients have no process, so the pid is checked before /proc is read.
    names.isBluetoothDaemon = pid > 0 && processName(pid) == "bluetoothd";
    return names;
}

// libasound writes its own diagnostics to the process's standard error: in a DAW, one line from
// every plug-in instance that cannot open the sequencer, on a stream the host shows as its own.
// They go to the program's log instead; the transport already tells the user in words.
__attribute__((format(printf, 5, 6))) void logLibraryMessage(const char* file, int line, const char* function,
                                                              int error, const char* format, ...)
{
    // vsnprintf cuts longer messages to 511 characters and a final zero, so one line of the
    // library cannot overrun the buffer.
    char message[512] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    auto text = fmt::format("ALSA lib {}:{}:({}) {}", file ? file : "?", line, function ? function : "?", message);
    if (error != 0)
        text += fmt::format(": {}", snd_strerror(error));
    static const Logger logger("ALSA");
    logger.info(text);
}

// Once for the process; again only when something else (the toolkit's audio devices) has put
// libasound's own handler back since.
void sendLibraryMessagesToTheLog()
{
    // The library's handler is one global for the process, so instances created on different
    // threads must take turns at the test and the change.
    static std::mutex installing;
    std::lock_guard guard(installing);
    if (snd_lib_error != &logLibraryMessage)
        snd_lib_error_set_handler(&logLibraryMessage);
}

} // namespace

// What the owner, the input thread and the output queue share. Both workers hold a plain pointer
// to it, so it must stay in place until they have stopped.
struct AlsaSequencerMidiSystem::State {
    snd_seq_t* seq = nullptr;
    int client = -1;
    int inputPort = -1;
    int outputPort = -1;
    std::function<void()> onEndpointsChanged;
    InputHandler onInput;
    mutable std::mutex mutex; // everything but the input thread's reading
    // An eventfd that only the destructor writes to; -1 until createInputPort makes it.
    int wakeFd = -1;
    std::thread inputThread;
    // Atomic because the input thread and the queued sends read it without the mutex.
    std::atomic<bool> closing{false};
    std::unique_ptr<ThreadSerialQueue> output;

    void readInput();
    MidiStatus writeSysEx(uint32_t destination, const std::vector<uint8_t>& bytes);
    std::vector<MIDIEndpointProperties> ports(unsigned capabilities) const;
};

AlsaSequencerMidiSystem::AlsaSequencerMidiSystem() : state_(std::make_unique<State>())
{
    sendLibraryMessagesToTheLog();
}

// The order matters: `closing` goes up first so that a woken worker sees it, then the input thread
// is joined, then the queue goes, and only then are the descriptor and the handle closed that they
// were using. It must not run on the input thread, for instance from one of the callbacks, because
// a thread cannot join itself.
AlsaSequencerMidiSystem::~AlsaSequencerMidiSystem()
{
    state_->closing = true;
    if (state_->inputThread.joinable()) {
        const uint64_t one = 1;
        // Makes the eventfd readable, which ends a poll that has no timeout. Without it the join
        // would wait until some MIDI event happened to arrive.
        [[maybe_unused]] auto written = write(state_->wakeFd, &one, sizeof one);
        state_->inputThread.join();
    }
    state_->output.reset(); // queued sends see `closing` and fail
    if (state_->wakeFd >= 0)
        close(state_->wakeFd);
    if (state_->seq)
        snd_seq_close(state_->seq); // ends every subscription of our ports
}

// Depends on the two names alone, so two ports with equal client and port names get the same ID.
int32_t AlsaSequencerMidiSystem::uniqueID(const std::string& clientName, const std::string& portName)
{
    uint32_t hash = 2166136261u; // FNV-1a
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 16777619u;
        }
    };
    mix(clientName);
    // The separator keeps the border between the names in the hash: without it "ab" + "c" and "a"
    // + "bc" would both hash as "abc".
    mix("\x1F");
    mix(portName);
    // The same 32 bits read as signed, so about half of all IDs are negative: 0x80000000 becomes
    // -2147483648.
    return int32_t(hash);
}

// Opens the handle in blocking mode, for input and output alike. The callback is stored before any
// input thread exists, so that thread can read it without a lock.
MidiStatus AlsaSequencerMidiSystem::createClient(const std::string& name, std::function<void()> onEndpointsChanged)
{
    if (auto error = alsaError(snd_seq_open(&state_->seq, "default", SND_SEQ_OPEN_DUPLEX, 0))) {
        // A null handle is how ports() and the destructor know that there is nothing to query or
        // close.
        state_->seq = nullptr;
        return error;
    }
    snd_seq_set_client_name(state_->seq, name.c_str());
    state_->client = snd_seq_client_id(state_->seq);
    state_->onEndpointsChanged = std::move(onEndpointsChanged);
    return std::nullopt;
}

MidiStatus AlsaSequencerMidiSystem::createInputPort(const std::string& name, InputHandler onInput)
{
    // Capabilities are named from the other client's side: others write to our input port, hence
    // WRITE and SUBS_WRITE.
    const int port = snd_seq_create_simple_port(state_->seq, name.c_str(),
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (auto error = alsaError(port))
        return error;
    state_->inputPort = port;
    // Set before the thread starts below, since readInput calls it without a lock or a null check.
    state_->onInput = std::move(onInput);
    // Hot-plug: the system announce port tells of clients and ports coming and going.
    snd_seq_connect_from(state_->seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    state_->wakeFd = eventfd(0, EFD_CLOEXEC);
    if (state_->wakeFd < 0)
        return MidiSystemError{-errno, snd_strerror(-errno)};
    state_->inputThread = std::thread([state = state_.get()] { state->readInput(); });
    return std::nullopt;
}

// The input thread's body. It sleeps in poll until the sequencer or the eventfd has something,
// drains every waiting event, and sleeps again. No lock is held while a callback runs, so a
// callback may call methods that take the mutex.
void AlsaSequencerMidiSystem::State::readInput()
{
    snd_midi_event_t* parser = nullptr;
    if (snd_midi_event_new(256, &parser) < 0)
        return;
    // With running status, the second of two Note Ons on one channel would come out as two bytes
    // instead of three.
    snd_midi_event_no_status(parser, 1); // every message with its own status byte
    const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    // One slot more than the sequencer asks for; the last one watches the eventfd.
    std::vector<pollfd> fds(size_t(count) + 1);
    snd_seq_poll_descriptors(seq, fds.data(), unsigned(count), POLLIN);
    fds.back() = pollfd{wakeFd, POLLIN, 0};
    unsigned char bytes[256];
    while (!closing) {
        // A signal can interrupt poll without anything being wrong, so EINTR does not end the
        // thread.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (closing)
            break;
        // The argument 1 also fetches events still in the kernel when the library's own buffer is
        // empty; the loop ends once both are drained.
        while (snd_seq_event_input_pending(seq, 1) > 0) {
            snd_seq_event_t* ev = nullptr;
            if (snd_seq_event_input(seq, &ev) < 0 || !ev)
                break;
            switch (ev->type) {
            case SND_SEQ_EVENT_CLIENT_START:
            case SND_SEQ_EVENT_CLIENT_EXIT:
            case SND_SEQ_EVENT_CLIENT_CHANGE:
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE:
                if (onEndpointsChanged)
                    onEndpointsChanged();
                // Continues the inner loop, so an announcement is never decoded as MIDI.
                continue;
            case SND_SEQ_EVENT_PORT_SUBSCRIBED:
            case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
                continue;
            default: break;
            }
            // For subscribed input this is the port the event came from, in the same form that
            // sources() reports.
            const uint32_t source = reference(ev->source.client, ev->source.port);
            if (ev->type == SND_SEQ_EVENT_SYSEX) {
                // One chunk of a SysEx message; the chunks join in the input's stream decoder.
                onInput(source, std::span(static_cast<const uint8_t*>(ev->data.ext.ptr), ev->data.ext.len), 1);
                // The span pointed into the library's input buffer, so its bytes are good only
                // during the call.
                continue;
            }
            const long length = snd_midi_event_decode(parser, bytes, sizeof bytes, ev);
            // Events with no MIDI form give a negative length and are dropped.
            if (length > 0)
                onInput(source, std::span<const uint8_t>(bytes, size_t(length)), 1);
        }
    }
    snd_midi_event_free(parser);
}

// The counterpart of the input port: others read from it, hence READ and SUBS_READ. The queue is
// made only after the port exists, so sendSysEx can take a missing queue to mean that there is
// nowhere to send from.
MidiStatus AlsaSequencerMidiSystem::createOutputPort(const std::string& name)
{
    const int port = snd_seq_create_simple_port(state_->seq, name.c_str(),
                                                SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (auto error = alsaError(port))
        return error;
    state_->outputPort = port;
    state_->output = std::make_unique<ThreadSerialQueue>("com.cantorel.midi.output");
    return std::nullopt;
}

// Walks every client and, within it, every port, and keeps the ports that have all the requested
// capabilities. The lock is held for the whole walk. Without an open client the list is empty.
std::vector<MIDIEndpointProperties> AlsaSequencerMidiSystem::State::ports(unsigned capabilities) const
{
    std::vector<MIDIEndpointProperties> result;
    if (!seq)
        return result;
    std::lock_guard lock(mutex);
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // The query moves to the next higher number, so -1 makes it start with client 0; the port
    // number is set back the same way for each client.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(seq, clientInfo) >= 0) {
        const int c = snd_seq_client_info_get_client(clientInfo);
        const std::string clientName = snd_seq_client_info_get_name(clientInfo);
        if (c == client || c == SND_SEQ_CLIENT_SYSTEM || clientName == "Midi Through")
            continue;
        // Looked up once per client rather than per port, because it opens the card's control
        // device and reads /proc.
        const auto names = namesOf(clientInfo);
        snd_seq_port_info_set_client(portInfo, c);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(seq, portInfo) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(portInfo);
            // Every requested bit must be there. A port with READ but not SUBS_READ is left out,
            // since connectSource could not subscribe to it.
            if ((caps & capabilities) != capabilities || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            const std::string portName = snd_seq_port_info_get_name(portInfo);
            MIDIEndpointProperties p;
            p.reference = reference(c, snd_seq_port_info_get_port(portInfo));
            p.uniqueID = uniqueID(clientName, portName);
            p.displayName = portName;
            p.name = clientName;
            if (!names.cardName.empty())
                p.model = names.cardName;
            if (names.isBluetoothDaemon)
                p.driverOwner = "BlueZ (bluetoothd)";
            else if (!names.cardDriver.empty())
                p.driverOwner = names.cardDriver;
            p.offline = 0; // ALSA ports vanish instead of going offline
            result.push_back(std::move(p));
        }
    }
    return result;
}

std::vector<MIDIEndpointProperties> AlsaSequencerMidiSystem::sources() const
{
    return state_->ports(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
}

std::vector<MIDIEndpointProperties> AlsaSequencerMidiSystem::destinations() const
{
    return state_->ports(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
}

// Gives one entry per endpoint, not per physical device: a port that both sends and receives
// appears twice.
std::vector<MidiDeviceInfo> AlsaSequencerMidiSystem::devices() const
{
    std::vector<MidiDeviceInfo> result;
    auto add = [&](const std::vector<MIDIEndpointProperties>& ports) {
        for (const auto& p : ports) {
            MidiDeviceInfo device;
            // Only names that are set are added, in this order; ports() leaves the manufacturer
            // unset, so ALSA entries have none.
            for (const auto* name : {&p.displayName, &p.name, &p.manufacturer, &p.model, &p.driverOwner})
                if (*name)
                    device.names.push_back(**name);
            result.push_back(std::move(device));
        }
    };
    add(sources());
    add(destinations());
    return result;
}

MidiStatus AlsaSequencerMidiSystem::connectSource(uint32_t ref)
{
    std::lock_guard lock(state_->mutex);
    // Splits the reference again: port 1 of client 128 is 128 * 256 + 1 = 32769, and 32769 >> 8
    // gives 128, 32769 & 0xFF gives 1.
    return alsaError(snd_seq_connect_from(state_->seq, state_->inputPort, int(ref >> 8), int(ref & 0xFF)));
}

void AlsaSequencerMidiSystem::disconnectSource(uint32_t ref)
{
    std::lock_guard lock(state_->mutex);
    snd_seq_disconnect_from(state_->seq, state_->inputPort, int(ref >> 8), int(ref & 0xFF));
}

// Runs on the output queue. A message of 600 bytes goes out as 256, 256 and 88. An error ends the
// send at that chunk, with the earlier ones already out; an empty message sends nothing and
// succeeds.
MidiStatus AlsaSequencerMidiSystem::State::writeSysEx(uint32_t destination, const std::vector<uint8_t>& bytes)
{
    // Chunk by chunk straight into the kernel, which blocks while its pool is full; the lock is
    // held for one chunk only, so the main thread's calls wait at most that long.
    for (size_t at = 0; at < bytes.size(); at += sysExChunkSize) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, outputPort);
        snd_seq_ev_set_dest(&ev, int(destination >> 8), int(destination & 0xFF));
        // Direct events bypass the sequencer's timed queues and are delivered at once.
        snd_seq_ev_set_direct(&ev);
        snd_seq_ev_set_sysex(&ev, unsigned(std::min(sysExChunkSize, bytes.size() - at)),
                             const_cast<uint8_t*>(bytes.data() + at));
        // Checked before each chunk, so closing does not have to wait for the rest of a long dump.
        if (closing)
            return MidiSystemError{-ENODEV, snd_strerror(-ENODEV)};
        std::lock_guard lock(mutex);
        if (auto error = alsaError(snd_seq_event_output_direct(seq, &ev)))
            return error;
    }
    return std::nullopt;
}

// An error returned here means nothing was queued and `done` is not called. Otherwise the outcome
// reaches `done` later, on the output queue's thread.
MidiStatus AlsaSequencerMidiSystem::sendSysEx(uint32_t destination, std::vector<uint8_t> bytes, SendDone done)
{
    if (!state_->output)
        return MidiSystemError{-ENODEV, snd_strerror(-ENODEV)};
    state_->output->async([state = state_.get(), destination, bytes = std::move(bytes), done = std::move(done)] {
        if (state->closing)
            return done(MidiSystemError{-ENODEV, snd_strerror(-ENODEV)});
        done(state->writeSysEx(destination, bytes));
    });
    return std::nullopt;
}

// Encodes up to the first complete message and sends it on the caller's thread, without the output
// queue. The lock is taken only for the output itself, so a SysEx dump in progress can delay it by
// a chunk but not by the whole dump.
MidiStatus AlsaSequencerMidiSystem::sendNow(uint32_t destination, std::span<const uint8_t> bytes)
{
    snd_midi_event_t* encoder = nullptr;
    if (auto error = alsaError(snd_midi_event_new(bytes.size() + 1, &encoder)))
        return error;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    const long used = snd_midi_event_encode(encoder, bytes.data(), long(bytes.size()), &ev);
    snd_midi_event_free(encoder);
    // The encoder leaves the type at NONE when the bytes form no complete message, such as 0x90
    // 0x3C without a velocity, or no bytes at all.
    if (used < 0 || ev.type == SND_SEQ_EVENT_NONE)
        return MidiSystemError{-EINVAL, snd_strerror(-EINVAL)};
    snd_seq_ev_set_source(&ev, state_->outputPort);
    snd_seq_ev_set_dest(&ev, int(destination >> 8), int(destination & 0xFF));
    snd_seq_ev_set_direct(&ev);
    std::lock_guard lock(state_->mutex);
    return alsaError(snd_seq_event_output_direct(state_->seq, &ev));
}

} // namespace ostrel
