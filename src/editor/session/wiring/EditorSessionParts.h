#pragma once

#include "editor/session/EditorSession.h"
#include "editor/session/library/Library.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionCreativeHost.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionDeviceSettingsEditor.h"
#include "editor/session/wiring/EditorSessionDocumentsEditor.h"
#include "editor/session/wiring/EditorSessionHistoryHost.h"
#include "editor/session/wiring/EditorSessionIdentityEditor.h"
#include "editor/session/wiring/EditorSessionIngressEditor.h"
#include "editor/session/wiring/EditorSessionLastSessionEditor.h"
#include "editor/session/wiring/EditorSessionLibraryHost.h"
#include "editor/session/wiring/EditorSessionLiveHost.h"
#include "editor/session/wiring/EditorSessionMetadataHost.h"
#include "editor/session/wiring/EditorSessionOfflineEditor.h"
#include "editor/session/wiring/EditorSessionOpeningsEditor.h"
#include "editor/session/wiring/EditorSessionPresetLoadsEditor.h"
#include "editor/session/wiring/EditorSessionProgramSelectionEditor.h"
#include "editor/session/EditorSessionPublishTrace.h"
#include "editor/session/wiring/EditorSessionReadingEditor.h"
#include "editor/session/wiring/EditorSessionReplyAdoptionEditor.h"
#include "editor/session/wiring/EditorSessionSavedRecordEditor.h"
#include "editor/session/wiring/EditorSessionSnapshotsHost.h"
#include "editor/session/wiring/EditorSessionStartupReadEditor.h"
#include "editor/session/wiring/EditorSessionTransitionsHost.h"
#include "editor/session/SessionEventLog.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/files/LastSessionFile.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SavedSessionRecord.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/history/History.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/live/Live.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadingLanes.h"
#include "editor/session/reading/SelectedEndpoints.h"
#include "editor/session/reading/VerboseMode.h"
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
    // Which request each answer of the device belongs to, in send order across the lanes.
    DeviceAnswerOrder answerOrder{context};
    // Every paced scalar change of the device; the snapshots' recalls and the history's restores
    // go through it.
    EditorSessionTransitionsHost transitionsHost{session, *this};
    Transitions transitions{context, deviceLink, transitionsHost};
    EditorSessionSnapshotsHost snapshotsHost{session, *this};
    Snapshots snapshots{context, deviceLink, snapshotsHost, session, transitions};
    // Undo and Redo wait while a Creative action or a transition holds the device.
    EditorSessionHistoryHost historyHost{session, *this};
    History history{context, deviceLink, historyHost, session, transitions};
    EditorSessionLastSessionEditor lastSessionEditor{session, *this};
    LastSessionFile lastSession{context, lastSessionEditor, session.environment().paths.lastSessionFile()};
    EditorSessionDocumentsEditor documentsEditor{session, *this};
    SessionDocuments documents{context, deviceLink, documentsEditor};
    EditorSessionOpeningsEditor openingsEditor{session, *this};
    SoundOpenings openings{context, deviceLink, openingsEditor};
    EditorSessionOfflineEditor offlineEditor{session, *this};
    OfflineMode offline{context, deviceLink, offlineEditor, session};
    EditorSessionDeviceSettingsEditor settingsEditor{session, *this};
    DeviceSettings settings{context, settingsEditor, session};
    EditorSessionSavedRecordEditor savedRecordEditor{session, *this};
    SavedSessionRecord savedRecord{context, savedRecordEditor, offline, settings, session};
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
    EditorSessionReadingEditor readingEditor{session, *this};
    VerboseMode verbose{context, deviceLink};
    CurrentEditBufferReads currentEditBufferReads{context, deviceLink, readingEditor, session.mainQueue(),
                                                  session.deviceRequestSend()};
    ReadQuiescence readQuiescence{context, deviceLink, readingEditor, currentEditBufferReads, sysExIngress};
    PresetLoadGenerations presetLoadGenerations{readQuiescence};
    EditorSessionStartupReadEditor startupReadEditor{session, *this};
    StartupRead startupRead{context,        deviceLink,  startupReadEditor, currentEditBufferReads,
                            readQuiescence, sysExIngress};
    CurrentEditBufferReplies currentEditBufferReplies{
        context, deviceLink, readingEditor, currentEditBufferReads, presetLoadGenerations, startupRead};
    MetadataReplyHolds metadataReplyHolds{context, readingEditor};
    EditorSessionProgramSelectionEditor programSelectionEditor{session, *this};
    ProgramSelection programSelection{context, deviceLink, programSelectionEditor, sysExIngress};
    EditorSessionIngressEditor ingressEditor{session, *this};
    ArrivalCorrelation arrivalCorrelation{context, ingressEditor, currentEditBufferReads, programSelection};
    SysExIngress sysExIngress{context, deviceLink, ingressEditor};
    MessageDispatch messageDispatch{context, deviceLink, ingressEditor, sysExIngress};
    EditorSessionPresetLoadsEditor presetLoadsEditor{session, *this};
    ReadingLanes readingLanes{currentEditBufferReads, readQuiescence, presetLoadGenerations,
                              programSelection,       startupRead,    sysExIngress};
    QuietReadOwners quietReadOwners{context, deviceLink, presetLoadsEditor, readingLanes};
    ActionStateReads actionStateReads{context, creativeHost, readingLanes};
    DevicePresetLoads devicePresetLoads{context, deviceLink, presetLoadsEditor, readingLanes};
    SingleEffectDumpGate singleEffectDumpGate{context,
                                              deviceLink,
                                              ingressEditor,
                                              {currentEditBufferReads, readQuiescence, presetLoadGenerations,
                                               programSelection, quietReadOwners, sysExIngress}};
    FailureReplies failureReplies{context,
                                  ingressEditor,
                                  {currentEditBufferReads, readQuiescence, presetLoadGenerations, programSelection,
                                   metadataReplyHolds, devicePresetLoads, actionStateReads, answerOrder}};
    RejectedReplies rejectedReplies{context,
                                    deviceLink,
                                    ingressEditor,
                                    {currentEditBufferReads, presetLoadGenerations, sysExIngress, quietReadOwners,
                                     devicePresetLoads, actionStateReads}};
    ManualRead manualRead{context,        deviceLink,       presetLoadsEditor, currentEditBufferReads,
                          readQuiescence, programSelection, startupRead,       currentEditBufferReplies};
    EditorSessionIdentityEditor identityEditor{session, *this};
    SoundIdentity soundIdentity{context, identityEditor, session};
    FactoryOrigin factoryOrigin{context, soundIdentity, session};
    ProductProof productProof{context, identityEditor};
    EditorSessionReplyAdoptionEditor replyAdoptionEditor{session, *this};
    ReplyBaseline replyBaseline{context, replyAdoptionEditor, startupRead, currentEditBufferReplies};
    CurrentEditBufferAdoption currentEditBufferAdoption{context,
                                                        deviceLink,
                                                        replyAdoptionEditor,
                                                        {currentEditBufferReplies, currentEditBufferReads, startupRead,
                                                         presetLoadGenerations, programSelection, sysExIngress,
                                                         replyBaseline}};
};

} // namespace ostrel
