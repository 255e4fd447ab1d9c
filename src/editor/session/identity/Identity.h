#pragma once

#include <memory>

namespace ostrel {

class DeviceLink;
class FactoryOrigin;
class IdentityHost;
class ObservableObject;
class ProductProof;
class SessionContext;
class SoundIdentity;

// The identity concern: where the edited sound came from (SoundIdentity), the factory preset a
// received sound modifies (FactoryOrigin) and which product answered on the route (ProductProof),
// built in that order. `owner` announces their published changes.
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
    ProductProof& productProof();
    const ProductProof& productProof() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
