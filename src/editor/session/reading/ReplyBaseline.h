#pragma once

#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionContext.h"

#include <optional>
#include <string>

namespace ostrel {

class StartupRead;
struct CurrentEditBufferReplyFacts;
class CurrentEditBufferReplies;
class SoundAdoptionHost;

// The baseline a Current Edit Buffer reply gives the edited sound, which its modified flag and
// Revert measure against. Read PCM that brings back the editor's own sound keeps the baseline it
// had; the start-up read compares the device with the edit kept for it (the one kept over a lost
// connection, else the one a restored session brought): the device still holding it keeps the
// preset it was modified from, a device that lost it gives its own sound as the baseline and the
// user the offer to put the edit back. Every other reply is its own baseline.
//
// Phases: none of its own; the kept edits are the start-up read's, the sound from before Read PCM
//   the replies'. A reply consumes both.
// Called by the adoption of a reply (CurrentEditBufferAdoption), after it has placed the sound;
// main thread only.
class ReplyBaseline {
public:
    // All outlive it (the session owns them).
    ReplyBaseline(SessionContext& context, SoundAdoptionHost& host, const StartupRead& startupRead,
                  CurrentEditBufferReplies& replies);
    ReplyBaseline(const ReplyBaseline&) = delete;
    ReplyBaseline& operator=(const ReplyBaseline&) = delete;

    // The edit the start-up read's reply is compared with. The one kept over a lost connection is
    // the newer: it is what the editor held when the route went away, after the launch that
    // restored the other.
    std::optional<KeptEdit> keptEdit() const;

    // The reply to Read PCM is compared with the sound the editor had when the read started.
    void compareManualRead(const CurrentEditBufferReplyFacts& reply);
    // Sets the baseline, and offers the recovery of a kept edit the device no longer holds.
    void choose(const CurrentEditBufferReplyFacts& reply);

private:
    void compareWithKeptEdit(const CurrentEditBufferReplyFacts& reply, const KeptEdit& kept);

    SessionContext& context_;
    SoundAdoptionHost& host_;
    const StartupRead& startupRead_;
    CurrentEditBufferReplies& replies_;
};

} // namespace ostrel
