/*
 * Forwards the views' requests to the session behind session_, either directly or through one of
 * its parts: the event log, the session files, the live edits or the device link. Nothing is
 * stored here, so an answer reflects the session at the moment of the call. Where a member takes
 * two steps, their order matters.
 */
#include "editor/session/EditorSessionViewAdapter.h"

#include "editor/session/EditorSession.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/LastSessionFile.h"
#include "editor/session/files/SavedSessionRecord.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

MainQueue& EditorSessionViewAdapter::mainQueue()
{
    return session_->mainQueue();
}

const std::shared_ptr<DiagnosticLogFile>& EditorSessionViewAdapter::diagnosticLogFile() const
{
    return session_->parts().context.eventLog().file();
}

void EditorSessionViewAdapter::attachDiagnosticLog(std::shared_ptr<DiagnosticLogFile> file,
                                                   const std::string& linePrefix)
{
    session_->parts().context.eventLog().writeTo(std::move(file), linePrefix);
    // Started only after writeTo, so that the history logging begins with the file already
    // attached.
    session_->startConnectionHistoryLogging();
}

PersistedEditorSession EditorSessionViewAdapter::persistedSession(TimePoint savedAt) const
{
    return session_->parts().files.savedRecord().build(savedAt);
}

bool EditorSessionViewAdapter::applyRestoredSession(std::span<const uint8_t> bytes)
{
    return session_->parts().files.lastSession().applyRestored(bytes);
}

bool EditorSessionViewAdapter::takesAutomatedValues() const
{
    // Either state alone refuses automation: a read of the current buffer in progress, or a
    // library load still waiting for its buffer.
    return !session_->isReadingCurrentBuffer() && !session_->libraryLoadAwaitsBuffer();
}

std::optional<PCMParameterValue> EditorSessionViewAdapter::validateScalarWrite(PCMParameterType type, int offset,
                                                                             const PCMParameterValue& value)
{
    return session_->parts().live.edits().writableValue(type, offset, value);
}

void EditorSessionViewAdapter::replaceEditedEffect(PCMEffect effect)
{
    session_->setEffect(std::move(effect));
    // Told after setEffect, so that whatever reacts to the change finds the new sound in place.
    session_->parts().context.editedSoundChanged();
}

bool EditorSessionViewAdapter::isLiveEditingEnabled() const
{
    return session_->isLiveEditingEnabled();
}

void EditorSessionViewAdapter::writeAutomatedParameter(PCMParameterType type, int offset,
                                                       const PCMParameterValue& value, Seconds ignoreEchoUntil)
{
    // The ignore period is extended before the write. The other way round, the echo of this value
    // could arrive while feedback is still being listened to.
    session_->parts().deviceLink.extendHardwareFeedbackIgnore(ignoreEchoUntil);
    session_->parts().live.edits().writeParameter(type, offset, value);
}

} // namespace ostrel
