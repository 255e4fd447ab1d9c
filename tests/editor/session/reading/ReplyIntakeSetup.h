#pragma once

#include "ReadingLanesSetup.h"
#include "editor/session/core/LibraryLoadInFlight.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/reading/CurrentEditBufferAdoption.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/ReplyBaseline.h"

namespace ostrel {

// The reading lanes around an intake of the device's replies, the adoption of a reply it lets
// through, and the request state a reply arrives in: a read whose request the output took, or a
// Library load waiting for its dump, both on the selected endpoints.
struct ReplyIntakeSetup : ReadingLanesSetup {
    inline static const VerboseSuppressionRoute selected{PCMProductID::pcm91, 0, "in", "out"};
    inline static const PCMLibraryPreset hall{1, 5, "Large Hall", "Halls"};
    ReceivedSysExCorrelation arrival;
    FakeReadingHost repliesEditor{context};
    CurrentEditBufferReplies replies{context, repliesEditor, repliesEditor, reads, generations, startup};
    FakeReadingHost baselineEditor{context};
    ReplyBaseline baseline{context, baselineEditor, startup, replies};
    FakeReadingHost adoptionEditor{context};
    CurrentEditBufferAdoption adoption{
        context, adoptionEditor, adoptionEditor, {replies, reads, startup, generations, selection, ingress, baseline}};

    // How many dumps were adopted: each adoption names the product that made the sound.
    size_t adoptions() const { return adoptionEditor.sourceProducts.size(); }

    UUID readAnswered()
    {
        const UUID token = reads.arm(std::nullopt, std::nullopt, false);
        readingEditor.wire.at(0).done(MIDISendResult{});
        queue.advance(0);
        arrival.activeReadTokenAtArrival = token;
        arrival.activeReadRouteAtArrival = selected;
        return token;
    }
    // The load waiting for `hall`, whose request went out.
    LibraryLoadInFlight awaitedLoad()
    {
        const UUID token = context.makeToken();
        arrival.libraryLoadTokenAtArrival = token;
        return {token, token, selected, hall, true};
    }
};

} // namespace ostrel
