#pragma once

#include <memory>

namespace ostrel {

class DeviceLink;
class FactoryOrigin;
class IdentityHost;
class ObservableObject;
class SessionContext;
class SoundIdentity;

// The identity concern: where the edited sound came from (SoundIdentity) and the factory preset a
// received sound modifies (FactoryOrigin), built in that order. `owner` announces their published changes.
class Identity {
public:
    Identity(SessionContext& context, DeviceLink& link, IdentityHost& host, ObservableObject& owner);
    ~Identity();
    Identity(const Identity&) = delete;
    Identity& operator=(const Identity&) = delete;

    SoundIdentity& soundIdentity();
    const SoundIdentity& soundIdentity() const;
    FactoryOrigin& factoryOrigin();
    const FactoryOrigin& factoryOrigin() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
