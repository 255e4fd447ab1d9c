/*
 * Builds everything a session is composed of in one heap object, then exposes it through plain
 * references. Construction runs in three layers: the context and the device link, the hosts with
 * the struct that gathers them, and the concerns, which take both earlier layers. Some concerns
 * also take an earlier concern directly, so the member order in Members carries those
 * dependencies. Destruction runs backwards, which keeps the hosts alive until the last concern is
 * gone.
 */
#include "editor/session/wiring/EditorSessionParts.h"

#include "editor/session/EditorSession.h"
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
#include "editor/session/wiring/EditorSessionCreativeHost.h"
#include "editor/session/wiring/EditorSessionFilesHost.h"
#include "editor/session/wiring/EditorSessionHistoryHost.h"
#include "editor/session/wiring/EditorSessionHosts.h"
#include "editor/session/wiring/EditorSessionIdentityHost.h"
#include "editor/session/wiring/EditorSessionLibraryHost.h"
#include "editor/session/wiring/EditorSessionLinkHost.h"
#include "editor/session/wiring/EditorSessionLiveHost.h"
#include "editor/session/wiring/EditorSessionMetadataHost.h"
#include "editor/session/wiring/EditorSessionReadingHost.h"
#include "editor/session/wiring/EditorSessionSnapshotsHost.h"
#include "editor/session/wiring/EditorSessionTransitionsHost.h"

namespace ostrel {

// The concerns in the order they are built. The context, the device link and the hosts only keep
// the parts and reach the concerns through them when called, after the session is built, so all
// are built before any concern.
struct EditorSessionParts::Members {
    // C++ initialises members in the order they are declared, not in the order of this list, so
    // keep both alike. The parts reference may only be stored here: its own references are bound
    // after this constructor returns. The session's queue, request sender and environment are read
    // at once, so the session must have them ready before it builds its parts.
    Members(EditorSession& session, EditorSessionParts& parts)
        : context(session, parts), deviceLink(session, parts), linkHost(session, parts), readingHost(session, parts),
          transitionsHost(session, parts), snapshotsHost(session, parts), historyHost(session, parts),
          filesHost(session, parts), creativeHost(session, parts), liveHost(session, parts),
          metadataHost(session, parts), libraryHost(session, parts), identityHost(session, parts),
          hosts{linkHost,  readingHost,  transitionsHost, snapshotsHost, historyHost, filesHost,
                creativeHost, liveHost, metadataHost, libraryHost, identityHost},
          link(context, deviceLink, hosts.link),
          reading(context, deviceLink, hosts.reading, link, session.mainQueue(), session.deviceRequestSend()),
          transitions(context, deviceLink, hosts.transitions),
          snapshots(context, deviceLink, hosts.snapshots, session, transitions),
          history(context, deviceLink, hosts.history, session, transitions),
          files(context, deviceLink, hosts.files, session, session.environment().paths.lastSessionFile()),
          creative(context, deviceLink, hosts.creative, session, session.mainQueue(), session.deviceRequestSend()),
          live(context, deviceLink, hosts.live),
          metadata(context, deviceLink, hosts.metadata, session.mainQueue(), session.deviceRequestSend()),
          library(context, deviceLink, hosts.library, session.mainQueue(), session,
                  [&session] { return session.nativePresetsFolder(); }),
          identity(context, deviceLink, hosts.identity, session)
    {
    }

    EditorSessionContext context;
    EditorSessionDeviceLink deviceLink;
    EditorSessionLinkHost linkHost;
    EditorSessionReadingHost readingHost;
    EditorSessionTransitionsHost transitionsHost;
    EditorSessionSnapshotsHost snapshotsHost;
    EditorSessionHistoryHost historyHost;
    EditorSessionFilesHost filesHost;
    EditorSessionCreativeHost creativeHost;
    EditorSessionLiveHost liveHost;
    EditorSessionMetadataHost metadataHost;
    EditorSessionLibraryHost libraryHost;
    EditorSessionIdentityHost identityHost;
    // Filled by position from the hosts above, so a new host must take the same place in the
    // braces as in EditorSessionHosts.
    EditorSessionHosts hosts;
    Link link;
    Reading reading;
    // Handed to the constructors of snapshots and history; declared below either of them, it would
    // be passed on before its own constructor has run.
    Transitions transitions;
    Snapshots snapshots;
    History history;
    Files files;
    Creative creative;
    Live live;
    Metadata metadata;
    // Its folder callback captures the session by reference and asks for the folder at each call,
    // so the answer is the current one and not the one at construction.
    Library library;
    Identity identity;
};

// The references point into the heap object and cannot be rebound. A new concern needs an entry
// here, in Members and in the header.
EditorSessionParts::EditorSessionParts(EditorSession& owner)
    : members_(std::make_unique<Members>(owner, *this)), session(owner), context(members_->context),
      deviceLink(members_->deviceLink), hosts(members_->hosts), link(members_->link), reading(members_->reading),
      transitions(members_->transitions), snapshots(members_->snapshots), history(members_->history),
      files(members_->files), creative(members_->creative), live(members_->live), metadata(members_->metadata),
      library(members_->library), identity(members_->identity)
{
}

// Defined here because unique_ptr must see the complete Members to delete it, and the header only
// declares that type.
EditorSessionParts::~EditorSessionParts() = default;

} // namespace ostrel
