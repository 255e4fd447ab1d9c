#pragma once

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionPublishTrace.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/files/Files.h"
#include "editor/session/history/History.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/library/Library.h"
#include "editor/session/link/Link.h"
#include "editor/session/live/Live.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionHosts.h"

namespace ostrel {

// The concerns the session composes: one facade per concern folder, each building its folder's
// classes, which ask the rest of the session through the folder's host. They are built in the
// order written here and go in the reverse order; a facade takes another by reference only when
// that one is built before it, and no concern calls another before the session's constructor has
// finished. Only the session, its hosts and the concerns' own tests reach them; the views go
// through the session's view (EditorSessionViewAdapter).
struct EditorSessionParts {
    explicit EditorSessionParts(EditorSession& owner) : session(owner) {}
    EditorSessionParts(const EditorSessionParts&) = delete;
    EditorSessionParts& operator=(const EditorSessionParts&) = delete;

    EditorSession& session;
    // The concerns see the session only through this.
    EditorSessionContext context{session, *this};
    // The concerns reach the device only through this.
    EditorSessionDeviceLink deviceLink{session, *this};
    // What each concern asks of the rest of the session.
    EditorSessionHosts hosts{session, *this};
    // The device side: verbose mode, the holds for quiet metadata replies, program selection, the
    // SysEx ingress and its dispatch.
    Link link{context, deviceLink, hosts.link};
    // The reads of the device, the reply intakes and the loads into it.
    Reading reading{context, deviceLink, hosts.reading, link, session.mainQueue(), session.deviceRequestSend()};
    // Every paced scalar change of the device; the snapshots' recalls and the history's restores
    // go through it.
    Transitions transitions{context, deviceLink, hosts.transitions};
    Snapshots snapshots{context, deviceLink, hosts.snapshots, session, transitions};
    // Undo and Redo wait while a Creative action or a transition holds the device.
    History history{context, deviceLink, hosts.history, session, transitions};
    Files files{context, deviceLink, hosts.files, session, session.environment().paths.lastSessionFile()};
    Creative creative{context, deviceLink, hosts.creative, session, session.mainQueue(), session.deviceRequestSend()};
    Live live{context, deviceLink, hosts.live};
    Metadata metadata{context, deviceLink, hosts.metadata, session.mainQueue(), session.deviceRequestSend()};
    Library library{context,       deviceLink,
                    hosts.library, session.mainQueue(),
                    session,       [this] { return session.nativePresetsFolder(); }};
    Identity identity{context, deviceLink, hosts.identity, session};
};

} // namespace ostrel
