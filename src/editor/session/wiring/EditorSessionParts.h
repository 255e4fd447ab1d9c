#pragma once

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionPublishTrace.h"
#include "editor/session/library/Library.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionCreativeHost.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionFilesHost.h"
#include "editor/session/wiring/EditorSessionHistoryHost.h"
#include "editor/session/wiring/EditorSessionIdentityHost.h"
#include "editor/session/wiring/EditorSessionLibraryHost.h"
#include "editor/session/wiring/EditorSessionLinkHost.h"
#include "editor/session/wiring/EditorSessionLiveHost.h"
#include "editor/session/wiring/EditorSessionMetadataHost.h"
#include "editor/session/wiring/EditorSessionReadingHost.h"
#include "editor/session/wiring/EditorSessionSnapshotsHost.h"
#include "editor/session/wiring/EditorSessionTransitionsHost.h"
#include "editor/session/SessionEventLog.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/files/Files.h"
#include "editor/session/history/History.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/link/Link.h"
#include "editor/session/live/Live.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/Transitions.h"

namespace ostrel {

// The concerns the session composes, each beside the adapter through which it reaches the others.
// They are built in the order written here and go in the reverse order; while they are built a
// concern only keeps the references it is given (some name a concern further down), so none may
// call another before the session's constructor has finished. Only the session, its adapters and
// white-box tests reach them; the views go through the session's view (EditorSessionViewAdapter).
struct EditorSessionParts {
    explicit EditorSessionParts(EditorSession& owner) : session(owner) {}
    EditorSessionParts(const EditorSessionParts&) = delete;
    EditorSessionParts& operator=(const EditorSessionParts&) = delete;

    EditorSession& session;
    // The concerns see the session only through this.
    EditorSessionContext context{session, *this};
    // The concerns reach the device only through this.
    EditorSessionDeviceLink deviceLink{session, *this};
    SessionEventLog eventLog{context, [this] { session.diagnosticPresentation().raiseRevision(); },
                             [this] { session.sendWillChange(); }};
    // The device side: verbose mode, the holds for quiet metadata replies, program selection, the
    // SysEx ingress and its dispatch.
    EditorSessionLinkHost linkHost{session, *this};
    Link link{context, deviceLink, linkHost};
    // The reads of the device, the reply intakes and the loads into it.
    EditorSessionReadingHost readingHost{session, *this};
    Reading reading{context, deviceLink, readingHost, link, session.mainQueue(), session.deviceRequestSend()};
    // Every paced scalar change of the device; the snapshots' recalls and the history's restores
    // go through it.
    EditorSessionTransitionsHost transitionsHost{session, *this};
    Transitions transitions{context, deviceLink, transitionsHost};
    EditorSessionSnapshotsHost snapshotsHost{session, *this};
    Snapshots snapshots{context, deviceLink, snapshotsHost, session, transitions};
    // Undo and Redo wait while a Creative action or a transition holds the device.
    EditorSessionHistoryHost historyHost{session, *this};
    History history{context, deviceLink, historyHost, session, transitions};
    EditorSessionFilesHost filesHost{session, *this};
    Files files{context, deviceLink, filesHost, session, session.environment().paths.lastSessionFile()};
    EditorSessionCreativeHost creativeHost{session, *this};
    Creative creative{context, deviceLink, creativeHost, session, session.mainQueue(), session.deviceRequestSend()};
    EditorSessionLiveHost liveHost{session, *this};
    Live live{context, deviceLink, liveHost};
    EditorSessionMetadataHost metadataHost{session, *this};
    Metadata metadata{context, deviceLink, metadataHost, session.mainQueue(), session.deviceRequestSend()};
    EditorSessionLibraryHost libraryHost{session, *this};
    Library library{context,     deviceLink,
                    libraryHost, session.mainQueue(),
                    session,     [this] { return session.nativePresetsFolder(); }};
    EditorSessionIdentityHost identityHost{session, *this};
    Identity identity{context, deviceLink, identityHost, session};
};

} // namespace ostrel
