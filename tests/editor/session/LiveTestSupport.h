/*
 * Gives the live tests a session that is ready to edit, with builders for parameter metadata and
 * values and readers for what was sent. LiveHarness loads an effect and metadata, lets the queue
 * settle and then clears the sent messages and the log. What a test reads afterwards therefore
 * comes from its own actions.
 */
#pragma once

#include "SessionTestSupport.h"

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "midi/MIDITransportError.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel::sessiontest {

// A parameter whose range the device map measured.
inline EditorParameterMetadata measured(uint8_t type, int offset, uint16_t maximum, std::string name = "Level",
                                        uint8_t flags = 0, uint8_t listID = 0, uint16_t listIndex = 0)
{
    EditorParameterMetadata m;
    m.key = {type, offset};
    m.rowName = "Row";
    m.parameterName = std::move(name);
    m.maximumValue = maximum;
    m.flags = flags;
    m.destinationListID = listID;
    m.destinationListIndex = listIndex;
    m.cameFromDeviceMap = true;
    return m;
}

inline PCMParameterValue plain(uint16_t value)
{
    return PCMParameterValue::fromAbsoluteValue(value);
}

// A session on the simulated transport with an effect loaded and measured metadata for it; the
// sends of the set-up are forgotten.
struct LiveHarness : SessionHarness {
    std::shared_ptr<EditorSession> session;

    // By default type 1 offsets 12 and 20 reach 100 and type 2 offset 3 reaches 200. Other offsets
    // have no range, which tests use to provoke a refusal.
    explicit LiveHarness(std::vector<EditorParameterMetadata> metadata = {measured(1, 12, 100), measured(1, 20, 100),
                                                                          measured(2, 3, 200)})
    {
        session = injected();
        session->setEffect(effectNamed("Live"));
        session->setEditorMetadata(std::move(metadata));
        // Must run before the reset below, or sends still queued by the set-up would appear among
        // the test's own.
        queue.runUntilIdle();
        fake->resetSentMessages();
        session->parts().context.eventLog().replace({});
    }

    EditorSession& s() { return *session; }

    // The SysEx messages sent with one message ID, in order.
    std::vector<std::vector<uint8_t>> sent(uint8_t messageID) const
    {
        std::vector<std::vector<uint8_t>> result;
        // Byte 4 holds the message ID; the size check keeps shorter messages from being read past
        // their end.
        for (const auto& m : fake->sentSysEx())
            if (m.size() > 4 && m[4] == messageID)
                result.push_back(m);
        return result;
    }
    // The Parameter Value messages sent, decoded.
    std::vector<PCMParameterValueMessage> sentValues() const
    {
        std::vector<PCMParameterValueMessage> result;
        // std::get throws if a message decodes to another type, so a malformed write fails the
        // test and is not skipped.
        for (const auto& m : sent(PCM91SysEx::parameterValueMessageID))
            result.push_back(std::get<PCMParameterValueMessage>(PCM91SysEx::decode(m)));
        return result;
    }
    size_t undoCount() const { return session->parts().history.editHistory().undoEntries().size(); }
};

} // namespace ostrel::sessiontest
