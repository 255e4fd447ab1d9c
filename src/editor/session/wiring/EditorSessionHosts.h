#pragma once

#include "editor/session/wiring/EditorSessionCreativeHost.h"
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

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// Each concern's host as the session implements it. A host only keeps the session and the parts
// and reaches the other concerns through them when it is called, so all are built before any
// concern.
struct EditorSessionHosts {
    EditorSessionHosts(EditorSession& session, EditorSessionParts& parts)
        : link(session, parts), reading(session, parts), transitions(session, parts), snapshots(session, parts),
          history(session, parts), files(session, parts), creative(session, parts), live(session, parts),
          metadata(session, parts), library(session, parts), identity(session, parts)
    {
    }
    EditorSessionHosts(const EditorSessionHosts&) = delete;
    EditorSessionHosts& operator=(const EditorSessionHosts&) = delete;

    EditorSessionLinkHost link;
    EditorSessionReadingHost reading;
    EditorSessionTransitionsHost transitions;
    EditorSessionSnapshotsHost snapshots;
    EditorSessionHistoryHost history;
    EditorSessionFilesHost files;
    EditorSessionCreativeHost creative;
    EditorSessionLiveHost live;
    EditorSessionMetadataHost metadata;
    EditorSessionLibraryHost library;
    EditorSessionIdentityHost identity;
};

} // namespace ostrel
