#pragma once

#include <filesystem>
#include <memory>

namespace ostrel {

class DeviceLink;
class DeviceSettings;
class FilesHost;
class LastSessionFile;
class ObservableObject;
class OfflineMode;
class SavedSessionRecord;
class SessionContext;
class SessionDocuments;
class SoundOpenings;

// The files concern: the session file (LastSessionFile), the documents the user saves and opens
// (SessionDocuments), the openings of sounds the device did not send (SoundOpenings), Offline mode
// (OfflineMode), the device settings (DeviceSettings) and the editing session as one record
// (SavedSessionRecord), built in that order. `owner` announces their published changes;
// `lastSessionFile` is where the session file lives.
class Files {
public:
    Files(SessionContext& context, DeviceLink& link, FilesHost& host, ObservableObject& owner,
          std::filesystem::path lastSessionFile);
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    LastSessionFile& lastSession();
    const LastSessionFile& lastSession() const;
    SessionDocuments& documents();
    const SessionDocuments& documents() const;
    SoundOpenings& openings();
    const SoundOpenings& openings() const;
    OfflineMode& offline();
    const OfflineMode& offline() const;
    DeviceSettings& settings();
    const DeviceSettings& settings() const;
    SavedSessionRecord& savedRecord();
    const SavedSessionRecord& savedRecord() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
