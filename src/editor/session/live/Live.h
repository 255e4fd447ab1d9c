#pragma once

#include <memory>

namespace ostrel {

class DeviceLink;
class LiveEdits;
class LiveHost;
class SessionContext;
class SoundEdits;
class SoundUploads;

// The live write path to the device: the live lanes, the sound's edits and the uploads. Builds the
// folder's classes in order and hands them out.
class Live {
public:
    // All outlive the path (the session owns them).
    Live(SessionContext& context, DeviceLink& link, LiveHost& host);
    ~Live();
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;

    LiveEdits& edits();
    SoundEdits& soundEdits();
    SoundUploads& uploads();

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
