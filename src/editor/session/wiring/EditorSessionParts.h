#pragma once

#include <memory>

namespace ostrel {

class EditorSession;
class EditorSessionContext;
class EditorSessionDeviceLink;
struct EditorSessionHosts;
class Link;
class Reading;
class Transitions;
class Snapshots;
class History;
class Files;
class Creative;
class Live;
class Metadata;
class Library;
class Identity;

// The concerns the session composes: one facade per concern folder, each building its folder's
// classes, which ask the rest of the session through the folder's host. They are built in the
// order written here and go in the reverse order (EditorSessionParts.cpp); a facade takes another
// by reference only when that one is built before it, and no concern calls another before the
// session's constructor has finished. Only the session, its hosts and the concerns' own tests
// reach them; the views go through the session's view (EditorSessionViewAdapter). A file includes
// the facades it uses, so a change inside one concern rebuilds only what uses that concern.
struct EditorSessionParts {
    explicit EditorSessionParts(EditorSession& owner);
    ~EditorSessionParts();
    EditorSessionParts(const EditorSessionParts&) = delete;
    EditorSessionParts& operator=(const EditorSessionParts&) = delete;

private:
    struct Members;
    // Built before the references below are bound to it.
    std::unique_ptr<Members> members_;

public:
    EditorSession& session;
    // The concerns see the session only through this.
    EditorSessionContext& context;
    // The concerns reach the device only through this.
    EditorSessionDeviceLink& deviceLink;
    // What each concern asks of the rest of the session.
    EditorSessionHosts& hosts;
    // The device side: verbose mode, the holds for quiet metadata replies, program selection, the
    // SysEx ingress and its dispatch.
    Link& link;
    // The reads of the device, the reply intakes and the loads into it.
    Reading& reading;
    // Every paced scalar change of the device; the snapshots' recalls and the history's restores
    // go through it.
    Transitions& transitions;
    Snapshots& snapshots;
    // Undo and Redo wait while a Creative action or a transition holds the device.
    History& history;
    Files& files;
    Creative& creative;
    Live& live;
    Metadata& metadata;
    Library& library;
    Identity& identity;
};

} // namespace ostrel
