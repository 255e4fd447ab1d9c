#pragma once

#include "emulator/FakeMidiSystem.h"
#include "emulator/VOR91Emulator.h"
#include "midi/FakePCM91Transport.h"
#include "protocol/SysExStreamDecoder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

// Records the conversation between the editor and the emulated VOR 91 the way the capture tools
// record a real device: every message the editor sends opens a query, and every raw packet and
// complete message that comes back belongs to the query last opened. The device sits on a MIDI
// cable (its answers arrive in cable-sized packets at cable speed) and describes every parameter
// it is asked about. `write` leaves "traffic.jsonl" and "frames.jsonl" in a folder.
class StartupReadCaptureRecorder {
public:
    StartupReadCaptureRecorder(MainQueue& queue, VOR91Emulator& device);
    StartupReadCaptureRecorder(const StartupReadCaptureRecorder&) = delete;
    StartupReadCaptureRecorder& operator=(const StartupReadCaptureRecorder&) = delete;

    // The editor's route to the device, bound and verified.
    std::shared_ptr<FakePCM91Transport> transport() const { return host_; }
    // The capture step the rows are labelled with from now on.
    std::string context = "Phase B algorithm 1/15, P0/0";

    // Writes the capture; returns the path of its traffic file.
    std::filesystem::path write(const std::filesystem::path& folder) const;

    // A device with a Soft Row catalogue for its algorithm and two Soft Row slots that show named
    // custom controls, so a startup read asks for every kind of metadata.
    static void prepareForStartupRead(VOR91Emulator& device);

private:
    void hostSent(const std::vector<uint8_t>& message);
    void deviceSent(const std::vector<uint8_t>& packet);
    void describe(const std::vector<uint8_t>& request);

    MainQueue& queue_;
    VOR91Emulator& device_;
    FakeMidiSystem wire_;
    uint32_t port_ = 0;
    std::shared_ptr<FakePCM91Transport> host_;
    SysExStreamDecoder decoder_{SysExStreamDecoder::standardMaximumMessageSize};
    int64_t query_ = 0;
    int64_t sequence_ = 0;
    std::vector<std::string> traffic_;
    std::vector<std::string> frames_;
};

} // namespace ostrel
