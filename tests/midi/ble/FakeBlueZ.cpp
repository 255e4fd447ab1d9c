/*
 * Publishes D-Bus objects whose handlers and getters work directly on the FakeDevice records that
 * tests inspect. A device starts as a held advertisement, becomes an object once discovery runs,
 * and gains its service and characteristic on the first Connect. All of this belongs to the bus
 * thread, which is why the constructor builds the tree inside run(). Since getters read the live
 * fields, each change is stored before the signal that announces it.
 */
#include "FakeBlueZ.h"

#include <algorithm>

namespace ostrel {
namespace {

const char* const kAdapter = "org.bluez.Adapter1";
const char* const kDevice = "org.bluez.Device1";
const char* const kService = "org.bluez.GattService1";
const char* const kCharacteristic = "org.bluez.GattCharacteristic1";
const char* const kAdapterPath = "/org/bluez/hci0";
// D-Bus clients see these UUIDs in lower case, while FakeBleCentral spells the same ones in upper
// case.
const char* const kMIDIService = "03b80e5a-ede8-4b33-a751-6ce34ec4c700";
const char* const kMIDIIO = "7772e5db-3868-4112-a1a9-f2669d106bf3";

} // namespace

FakeBlueZ::FakeBlueZ(const std::string& busAddress)
{
    // The given address leads to the test's own bus, so taking the name org.bluez does not touch
    // the machine's Bluetooth service.
    auto connection = sdbus::createSessionBusConnectionWithAddress(busAddress);
    connection->requestName("org.bluez");
    loop_ = std::make_unique<DBusEventLoop>(std::move(connection));
    // run() waits for the work to finish, so the adapter can be used as soon as the constructor
    // returns.
    run([this] {
        auto& c = loop_->connection();
        root_ = sdbus::createObject(c, "/");
        // The object manager at the root lets a client list the whole tree with GetManagedObjects
        // and hear of objects added later.
        root_->addObjectManager();
        root_->finishRegistration();

        adapter_ = sdbus::createObject(c, kAdapterPath);
        adapter_->registerMethod("StartDiscovery").onInterface(kAdapter).implementedAs([this] {
            calls.push_back("StartDiscovery");
            discovering_ = true;
            // The list is moved out and emptied first, so each held advertisement produces one
            // device; a second StartDiscovery does not add it again.
            auto pending = std::move(pendingAdvertisements_);
            pendingAdvertisements_.clear();
            for (const auto& [address, name] : pending)
                addDevice(address, name);
        });
        adapter_->registerMethod("StopDiscovery").onInterface(kAdapter).implementedAs([this] {
            calls.push_back("StopDiscovery");
            discovering_ = false;
        });
        adapter_->registerMethod("SetDiscoveryFilter")
            .onInterface(kAdapter)
            .implementedAs([this](const std::map<std::string, sdbus::Variant>& filter) {
                // Each UUID is preceded by a space: a filter with the UUIDs a and b is logged as
                // "SetDiscoveryFilter a b", and one without UUIDs as the bare method name.
                std::string uuids;
                if (auto it = filter.find("UUIDs"); it != filter.end())
                    for (const auto& u : it->second.get<std::vector<std::string>>())
                        uuids += " " + u;
                calls.push_back("SetDiscoveryFilter" + uuids);
            });
        adapter_->registerProperty("Address").onInterface(kAdapter).withGetter(
            [] { return std::string("00:1A:7D:DA:71:13"); });
        adapter_->registerProperty("Powered").onInterface(kAdapter).withGetter([] { return true; });
        adapter_->registerProperty("Discovering").onInterface(kAdapter).withGetter([this] { return discovering_; });
        adapter_->finishRegistration();
    });
}

FakeBlueZ::~FakeBlueZ()
{
    // The loop stops before the objects its handlers use are taken away. They are then released
    // from the characteristic up to the root, while loop_ still owns the connection they were
    // created on.
    loop_->stop();
    for (auto& [address, d] : devices_) {
        d->characteristic.reset();
        d->service.reset();
        d->object.reset();
    }
    adapter_.reset();
    root_.reset();
}

std::string FakeBlueZ::pathOf(const std::string& address)
{
    std::string path = std::string(kAdapterPath) + "/dev_" + address;
    // D-Bus object paths do not allow colons: AA:BB becomes /org/bluez/hci0/dev_AA_BB.
    std::replace(path.begin(), path.end(), ':', '_');
    return path;
}

void FakeBlueZ::advertiseOnDiscovery(const std::string& address, const std::string& name)
{
    // During discovery the device appears at once; otherwise it waits for StartDiscovery.
    if (discovering_)
        addDevice(address, name);
    else
        pendingAdvertisements_.emplace_back(address, name);
}

void FakeBlueZ::addDevice(const std::string& address, const std::string& name)
{
    auto device = std::make_unique<FakeDevice>();
    // The handlers below keep this reference. It stays good after the move into devices_, because
    // only the owning pointer moves and the record remains where it is on the heap.
    FakeDevice& d = *device;
    d.address = address;
    d.name = name;
    // The MIDI service is listed before any connection, so a client can recognise the device from
    // discovery alone.
    d.uuids = {"00001800-0000-1000-8000-00805f9b34fb", kMIDIService};
    d.object = sdbus::createObject(loop_->connection(), pathOf(address));
    auto& o = *d.object;
    o.registerMethod("Connect").onInterface(kDevice).implementedAs([this, &d] {
        calls.push_back("Connect " + d.address);
        connectDevice(d);
    });
    o.registerMethod("Disconnect").onInterface(kDevice).implementedAs([this, &d] {
        calls.push_back("Disconnect " + d.address);
        // All three flags are cleared before the signal, which takes the property values from the
        // getters. The service and characteristic objects stay on the bus for the next Connect.
        d.connected = false;
        d.servicesResolved = false;
        d.notifying = false;
        d.object->emitPropertiesChangedSignal(kDevice, {"Connected", "ServicesResolved"});
    });
    o.registerProperty("Address").onInterface(kDevice).withGetter([&d] { return d.address; });
    o.registerProperty("Name").onInterface(kDevice).withGetter([&d] { return d.name; });
    o.registerProperty("Alias").onInterface(kDevice).withGetter([&d] { return d.name; });
    o.registerProperty("Adapter").onInterface(kDevice).withGetter([] { return sdbus::ObjectPath(kAdapterPath); });
    o.registerProperty("Connected").onInterface(kDevice).withGetter([&d] { return d.connected; });
    o.registerProperty("ServicesResolved").onInterface(kDevice).withGetter([&d] { return d.servicesResolved; });
    o.registerProperty("UUIDs").onInterface(kDevice).withGetter([&d] { return d.uuids; });
    o.registerProperty("RSSI").onInterface(kDevice).withGetter([] { return int16_t{-48}; });
    o.finishRegistration();
    // Sent after finishRegistration(), because it announces the interfaces registered by then.
    o.emitInterfacesAddedSignal();
    devices_[address] = std::move(device);
}

void FakeBlueZ::connectDevice(FakeDevice& d)
{
    // A repeated Connect is logged by the handler but sends no further signal.
    if (d.connected)
        return;
    // Built on the first connection only; later ones reuse the objects, as their paths are already
    // taken.
    if (!d.service) {
        const std::string servicePath = pathOf(d.address) + "/service000a";
        d.service = sdbus::createObject(loop_->connection(), servicePath);
        d.service->registerProperty("UUID").onInterface(kService).withGetter([] { return std::string(kMIDIService); });
        d.service->registerProperty("Device").onInterface(kService).withGetter(
            [&d] { return sdbus::ObjectPath(pathOf(d.address)); });
        d.service->registerProperty("Primary").onInterface(kService).withGetter([] { return true; });
        d.service->finishRegistration();

        d.characteristic = sdbus::createObject(loop_->connection(), servicePath + "/char000b");
        auto& c = *d.characteristic;
        c.registerMethod("StartNotify").onInterface(kCharacteristic).implementedAs([this, &d] {
            calls.push_back("StartNotify " + d.address);
            d.notifying = true;
            d.characteristic->emitPropertiesChangedSignal(kCharacteristic, {"Notifying"});
        });
        c.registerMethod("StopNotify").onInterface(kCharacteristic).implementedAs([this, &d] {
            calls.push_back("StopNotify " + d.address);
            d.notifying = false;
        });
        c.registerMethod("WriteValue")
            .onInterface(kCharacteristic)
            .implementedAs(
                [this](const std::vector<uint8_t>& value, const std::map<std::string, sdbus::Variant>& options) {
                    // Remains empty when the caller passes no type, so a test can tell a missing
                    // option from a wrong one.
                    std::string type;
                    if (auto it = options.find("type"); it != options.end())
                        type = it->second.get<std::string>();
                    writes.push_back({value, type});
                });
        c.registerProperty("UUID").onInterface(kCharacteristic).withGetter([] { return std::string(kMIDIIO); });
        c.registerProperty("Service").onInterface(kCharacteristic).withGetter([servicePath] {
            return sdbus::ObjectPath(servicePath);
        });
        // No plain "write" is offered, so a client that goes by the flags has to write without
        // response.
        c.registerProperty("Flags").onInterface(kCharacteristic).withGetter([] {
            return std::vector<std::string>{"read", "write-without-response", "notify"};
        });
        c.registerProperty("Notifying").onInterface(kCharacteristic).withGetter([&d] { return d.notifying; });
        c.registerProperty("Value").onInterface(kCharacteristic).withGetter([&d] { return d.value; });
        // Read at every request, so a test can change mtu inside run() before the client asks.
        c.registerProperty("MTU").onInterface(kCharacteristic).withGetter([this] { return mtu; });
        c.finishRegistration();
        // Both objects are complete before either is announced, the parent first. ServicesResolved
        // turns true only afterwards, so a client that waits for it finds them in place.
        d.service->emitInterfacesAddedSignal();
        c.emitInterfacesAddedSignal();
    }
    d.connected = true;
    d.servicesResolved = true;
    d.object->emitPropertiesChangedSignal(kDevice, {"Connected", "ServicesResolved"});
}

void FakeBlueZ::notify(const std::string& address, std::vector<uint8_t> value)
{
    // The address must belong to a device that has been added and connected at least once, since
    // the characteristic does not exist before that. The notifying flag is not checked.
    FakeDevice& d = device(address);
    d.value = std::move(value);
    d.characteristic->emitPropertiesChangedSignal(kCharacteristic, {"Value"});
}

} // namespace ostrel
