#pragma once

#include "editor/session/core/PCMLibraryBank.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

class LibraryScans;
class RegisterBankCache;
class RegisterNameProbes;

// The device's System Configuration and Effect Information replies, each taken to the Library
// class it answers: the banks a configuration names go to the Library read, merged over the
// built-in catalogue; a slot's name answers the name probe waiting for it while no read runs, and
// the read otherwise; a register's cached effect whose name the device contradicts is forgotten
// first.
//
// No phases of its own: each reply is routed as it arrives. Called by the dispatcher; main
// thread only.
class LibraryReplies {
public:
    // All three outlive the routing (the session owns them).
    LibraryReplies(LibraryScans& scans, RegisterNameProbes& probes, RegisterBankCache& cache);
    LibraryReplies(const LibraryReplies&) = delete;
    LibraryReplies& operator=(const LibraryReplies&) = delete;

    // The Library bank a reply's wire bank names: a PCM 90 numbers R0 and R1 as banks 5 and 6.
    static uint8_t logicalBank(PCMProductID product, uint8_t wireBank);
    // The banks of a System Configuration reply as Library banks, numbered as the reply's product
    // does, none over 50 programs.
    static std::vector<PCMLibraryBank> configurationBanks(const std::vector<PCMSystemConfiguration::Bank>& banks,
                                                          const PCMSysExHeader& header);

    // `readToken` is the Library read the reply may answer (taken when it arrived).
    void systemConfigurationArrived(const PCMSystemConfiguration& reply, const std::optional<UUID>& readToken);
    void effectInformationArrived(const PCMEffectInformation& reply, const std::optional<UUID>& readToken);

private:
    LibraryScans& scans_;
    RegisterNameProbes& probes_;
    RegisterBankCache& cache_;
};

} // namespace ostrel
