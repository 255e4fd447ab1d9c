#pragma once

namespace ostrel {

class EditorSessionCreativeHost;
class EditorSessionFilesHost;
class EditorSessionHistoryHost;
class EditorSessionIdentityHost;
class EditorSessionLibraryHost;
class EditorSessionLinkHost;
class EditorSessionLiveHost;
class EditorSessionMetadataHost;
class EditorSessionReadingHost;
class EditorSessionSnapshotsHost;
class EditorSessionTransitionsHost;

// Each concern's host as the session implements it, built by the parts before any concern. A host
// only keeps the session and the parts and reaches the other concerns through them when it is
// called. A file that calls one host includes that host's header, not all eleven.
struct EditorSessionHosts {
    EditorSessionLinkHost& link;
    EditorSessionReadingHost& reading;
    EditorSessionTransitionsHost& transitions;
    EditorSessionSnapshotsHost& snapshots;
    EditorSessionHistoryHost& history;
    EditorSessionFilesHost& files;
    EditorSessionCreativeHost& creative;
    EditorSessionLiveHost& live;
    EditorSessionMetadataHost& metadata;
    EditorSessionLibraryHost& library;
    EditorSessionIdentityHost& identity;
};

} // namespace ostrel
