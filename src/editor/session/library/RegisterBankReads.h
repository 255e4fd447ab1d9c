#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "platform/Published.h"
#include "protocol/PCMProductID.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class LibraryHost;
class LibraryScans;
class RegisterStore;

// The reads of whole R0/R1 banks from the device: one Effect Bank Dump of about 117 KB per bank,
// tens of seconds over a cable and about two minutes over Bluetooth.
//
// Phases of a read: idle -> verbose mode off -> held until the metadata reply lane is quiet (the
// device refuses a bank with a Failure that names no request) -> requested (15 s for the first
// bytes) -> receiving (watched by the input's byte count; a silence or the transfer limit gives
// up) -> received (the next bank of the chain follows 0.5 s later) or ended. A read ended while the
// device was sending leaves the device sending: until it falls quiet, writes wait.
//
// Called by the Library (R0 then R1 after a scan), Send R0/R1 (the backup first), ingress (the
// correlation of arriving replies), the dispatcher (dumps, Failures and malformed dumps) and
// whatever takes the device from a read; main thread only.
class RegisterBankReads {
public:
    // What a dump that answers the read brings along: the stores it must not overwrite and the
    // completion of the read it ended.
    struct Answer {
        uint64_t storeGenerationAtRequest = 0;
        std::function<void(bool received)> completion;
    };
    enum class Failure { notOurs, ignored, taken };

    // `owner` announces the published changes; all outlive the reads (the session owns them). The
    // reads show their progress on the scans' status line.
    RegisterBankReads(SessionContext& context, DeviceLink& link, LibraryHost& host, LibraryScans& scans,
                      const RegisterStore& store, ObservableObject& owner);
    RegisterBankReads(const RegisterBankReads&) = delete;
    RegisterBankReads& operator=(const RegisterBankReads&) = delete;

    // ---- What the views read
    Published<std::optional<int>>& receivePercent() { return receivePercent_; }
    // The bank the device is still sending after its read ended.
    Published<std::optional<std::string>>& stillSending() { return stillSending_; }
    const std::optional<int>& receivedPercent() const { return receivePercent_.get(); }
    const std::optional<std::string>& bankStillSending() const { return stillSending_.get(); }
    bool isRequesting() const { return token_.has_value(); }
    // The request has not left yet: a Failure now is not its answer.
    bool isHeldBack() const { return token_ && requestSentToken_ != token_; }
    const std::vector<uint8_t>& chain() const { return chain_; }

    // ---- The read
    // Reads `bank` (9 R0, 10 R1), then the banks of `chain` one after the other; `completion`
    // says whether this bank arrived (false when the read did not start).
    void read(uint8_t bank, std::vector<uint8_t> chain, std::function<void(bool received)> completion);
    // Ends the read without a word; its completion hears false.
    void end();
    // The banks still chained are not read; the read's completion hears false.
    void abandonChain();

    // ---- Replies
    std::optional<UUID> tokenAtArrival() const;
    // A dump of logical bank `bank` (`wireBank` as sent) arrived: when it answers the read, the read
    // ends and hands over what the dump needs.
    std::optional<Answer> takeDump(const PCMSysExHeader& header, uint8_t wireBank, uint8_t bank,
                                   const std::optional<UUID>& tokenAtArrival);
    // After an answering dump was taken: the next bank of the chain follows.
    void continueChain();
    // A Failure: the read's, when it runs; `taken` ends it as refused.
    Failure failureArrived(const PCMSysExHeader& header, const std::optional<UUID>& tokenAtArrival);
    // A dump that could not be decoded: when it is the read's, the read ends with `description`.
    void malformedDumpArrived(const std::vector<uint8_t>& bytes, const std::string& description,
                              const std::optional<UUID>& tokenAtArrival);

private:
    void requestDump(const VerboseSuppressionRoute& route, const UUID& token, const std::string& label,
                     const std::vector<uint8_t>& request);
    void dumpDidNotStart(const UUID& token, const std::string& label, int64_t baseline);
    void watchTransfer(const UUID& token, const std::string& label, int64_t baseline, int64_t lastTotal, Seconds start);
    void giveUp(const std::string& status, const std::string& error);
    // `token` becomes the read; the one it replaces ends.
    void exchangeToken(std::optional<UUID> token);
    void completeWith(bool received);
    int receivePercentSince(int64_t baseline) const;
    void watchCancelledDump(const std::string& label);
    void watchCancelledDumpEnd(const UUID& watch, int64_t lastTotal, Seconds lastActivity, Seconds start,
                               const std::string& label);

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    LibraryScans& scans_;
    const RegisterStore& store_;
    Published<std::optional<int>> receivePercent_;
    Published<std::optional<std::string>> stillSending_;

    std::optional<UUID> token_;
    std::optional<UUID> requestSentToken_;
    std::optional<VerboseSuppressionRoute> route_;
    std::optional<uint8_t> bank_; // logical
    std::optional<uint8_t> deviceID_;
    std::optional<uint64_t> storeGenerationAtRequest_;
    std::vector<uint8_t> chain_; // banks still to read after this one
    std::function<void(bool received)> completion_;
    std::optional<UUID> transferStartedToken_; // the read whose dump the device is sending
    Seconds lastProgress_ = 0;
    std::optional<UUID> cancelledDumpWatch_;
};

} // namespace ostrel
