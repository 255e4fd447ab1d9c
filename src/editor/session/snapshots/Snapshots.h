#pragma once

#include <memory>

namespace ostrel {

class ComparisonSnapshots;
class DeviceLink;
class NativePresetRecall;
class ObservableObject;
class SessionContext;
class SnapshotRecall;
class SnapshotsHost;
class Transitions;

// The comparison snapshots and the recalls that bring a sound onto the device, built in order: the
// slots, the recall of a slot's snapshot and the recall of an opened Native Preset. One per
// session; main thread only.
class Snapshots {
public:
    // `owner` announces the published changes; all of them outlive the snapshots (the session owns
    // them).
    Snapshots(SessionContext& context, DeviceLink& link, SnapshotsHost& host, ObservableObject& owner,
              Transitions& transitions);
    ~Snapshots();
    Snapshots(const Snapshots&) = delete;
    Snapshots& operator=(const Snapshots&) = delete;

    ComparisonSnapshots& comparisonSnapshots();
    const ComparisonSnapshots& comparisonSnapshots() const;
    SnapshotRecall& snapshotRecall();
    const SnapshotRecall& snapshotRecall() const;
    NativePresetRecall& nativePresetRecall();
    const NativePresetRecall& nativePresetRecall() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
