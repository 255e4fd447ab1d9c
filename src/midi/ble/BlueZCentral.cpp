/*
 * Mirrors BlueZ's D-Bus objects (adapters, devices, GATT services, characteristics) in maps on the
 * main thread and answers the BleCentral calls from that mirror. Signals and replies arrive on the
 * bus thread, are turned into plain values there and are queued to the main thread, which updates
 * the maps and queues reports to the delegate. Requests travel the other way through onBus. The
 * program's own connections are kept apart in `held`, since a device may be connected by the
 * system without this program having asked for it. The mirror is usable once the first object list
 * has arrived, and is emptied whenever BlueZ leaves the bus.
 */
#include "midi/ble/BlueZCentral.h"

#include "midi/ble/DBusEventLoop.h"
#include "platform/Logger.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace ostrel {
namespace {

const char* const kBlueZ = "org.bluez";
const char* const kAdapterInterface = "org.bluez.Adapter1";
const char* const kDeviceInterface = "org.bluez.Device1";
const char* const kServiceInterface = "org.bluez.GattService1";
const char* const kCharacteristicInterface = "org.bluez.GattCharacteristic1";
const char* const kObjectManager = "org.freedesktop.DBus.ObjectManager";
// Limit on writes without response that BlueZ has not yet answered. writeValue sends and counts
// without checking it, so callers ask canSendWriteWithoutResponse first.
constexpr int kWritesWithoutResponseInFlight = 4;
constexpr size_t kSmallestWrite = 20; // the default ATT MTU of 23 less the 3-byte write header

// Built on first use; both threads may log, and C++ guarantees that a static local is initialised
// once even then.
const Logger& log()
{
    static const Logger logger("BlueZ");
    return logger;
}

// Gives addresses and UUIDs one spelling, so that they can serve as map keys and be compared with
// ==. The cast to unsigned char is needed because std::toupper is undefined for negative char
// values.
std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Compares without regard to ASCII case, since callers and BlueZ may spell the same UUID or
// address differently.
bool sameText(const std::string& a, const std::string& b)
{
    return upper(a) == upper(b);
}

// Copies name and text out, because the error handed to a reply handler does not outlive that
// handler while the result is still to cross to the main thread.
BleError toBleError(const sdbus::Error& error)
{
    return BleError(error.getName(), error.getMessage());
}

// The error for a device or characteristic that is not in the mirror, shaped like one from BlueZ
// so that delegates handle both alike. No D-Bus call is made for it.
BleError unknownDevice()
{
    return BleError("org.bluez.Error.DoesNotExist", "Device does not exist");
}

// The properties BlueZ reports that the central reads, taken out of their D-Bus variants on the
// bus thread so that the main thread sees plain values.
struct PropertyBag {
    // An empty optional means that the message did not carry the property, not that it was
    // cleared, so the mirror keeps its old value. A signal with only RSSI, for example, leaves
    // name and uuids untouched.
    std::optional<std::string> address, name, alias, uuid, adapter, device, service;
    std::optional<bool> connected, servicesResolved, powered;
    std::optional<std::vector<std::string>> uuids, flags;
    std::optional<int16_t> rssi;
    std::optional<std::vector<uint8_t>> value;
    std::optional<uint16_t> mtu;
    // Names of properties that the signal declared invalid without sending a new value; filled
    // only for PropertiesChanged.
    std::vector<std::string> invalidated;
};

// Checks the type before taking the value, because Variant::get throws on a mismatch. A missing
// key and an unexpected type both end as nullopt, so one odd property does not cost the rest of
// the message.
template <class T> std::optional<T> read(const std::map<std::string, sdbus::Variant>& properties, const char* key)
{
    const auto it = properties.find(key);
    if (it == properties.end() || !it->second.containsValueOfType<T>())
        return std::nullopt;
    return it->second.get<T>();
}

// Object paths have a D-Bus type of their own, so asking for a std::string would find nothing. The
// path is converted to a string here to match the keys of the mirror's maps.
std::optional<std::string> readPath(const std::map<std::string, sdbus::Variant>& properties, const char* key)
{
    if (auto path = read<sdbus::ObjectPath>(properties, key))
        return std::string(*path);
    return std::nullopt;
}

// Reads every key whatever the interface: one bag type serves adapters, devices, services and
// characteristics, and applyProperties picks the fields that matter for each.
PropertyBag readBag(const std::map<std::string, sdbus::Variant>& p)
{
    PropertyBag bag;
    bag.address = read<std::string>(p, "Address");
    bag.name = read<std::string>(p, "Name");
    bag.alias = read<std::string>(p, "Alias");
    bag.uuid = read<std::string>(p, "UUID");
    bag.adapter = readPath(p, "Adapter");
    bag.device = readPath(p, "Device");
    bag.service = readPath(p, "Service");
    bag.connected = read<bool>(p, "Connected");
    bag.servicesResolved = read<bool>(p, "ServicesResolved");
    bag.powered = read<bool>(p, "Powered");
    bag.uuids = read<std::vector<std::string>>(p, "UUIDs");
    bag.flags = read<std::vector<std::string>>(p, "Flags");
    bag.rssi = read<int16_t>(p, "RSSI");
    bag.value = read<std::vector<uint8_t>>(p, "Value");
    bag.mtu = read<uint16_t>(p, "MTU");
    return bag;
}

using InterfaceBags = std::map<std::string, PropertyBag>;
using InterfaceMap = std::map<std::string, std::map<std::string, sdbus::Variant>>;

// Runs on the bus thread. Interfaces the central has no use for get a bag too; applyObject skips
// them by name.
InterfaceBags readInterfaces(const InterfaceMap& interfaces)
{
    InterfaceBags bags;
    for (const auto& [name, properties] : interfaces)
        bags.emplace(name, readBag(properties));
    return bags;
}

// Ignores case, which matters for service UUIDs; the characteristic flags go through it as well.
bool contains(const std::vector<std::string>& list, const std::string& wanted)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return sameText(s, wanted); });
}

} // namespace

// State is split by thread rather than guarded by a lock: each group of members below is touched
// by one thread only, and work crosses over through onBus and onMain. It must be owned by a
// shared_ptr, because onMain relies on weak_from_this.
struct BlueZCentral::Impl : std::enable_shared_from_this<BlueZCentral::Impl> {
    struct Adapter {
        bool powered = false;
    };
    struct Device {
        // The object path of the adapter that knows this device. The same address can appear under
        // two adapters, which is why lookups compare this path as well.
        std::string adapter;
        // Upper case, so it can be looked up directly in `held`.
        std::string address;
        std::optional<std::string> name, alias;
        bool connected = false;
        bool servicesResolved = false;
        std::vector<std::string> uuids;
        bool seen = false; // an advertisement was heard during the current discovery (RSSI)
    };
    struct Service {
        // Object path of the owning device, not its address.
        std::string device;
        std::string uuid;
    };
    struct Characteristic {
        // Object path of the owning service; following it and then Service::device leads from a
        // characteristic to its device.
        std::string service;
        std::string uuid;
        std::vector<std::string> flags;
        // Absent until BlueZ reports one; maximumWriteValueLength then falls back to its minimum.
        std::optional<uint16_t> mtu;
    };
    // This program's own connection to a device.
    struct Held {
        // An entry starts as connecting and is erased when the connection ends, so no entry means
        // disconnected.
        BlePeripheralState state = BlePeripheralState::connecting;
        // discoverServices was called before BlueZ had resolved the services, and the delegate is
        // still owed an answer.
        bool servicesPending = false;
        // One flag for the whole device, not one per characteristic. Values are passed on only
        // while it is set.
        bool notifying = false;
        // Counts writes without response only; the replies to those writes bring it down again.
        int writesInFlight = 0;
    };

    explicit Impl(MainQueue& q) : queue(q) {}
    ~Impl()
    {
        // The loop is stopped first, as work posted to it uses this object through a plain
        // pointer. Match slots and proxies were made on the loop's connection, so they are
        // released before the loop itself.
        if (loop) {
            loop->stop();
            matches.clear();
            proxies.clear();
            loop.reset();
        }
    }

    // Held by reference, so the queue must outlive this object.
    MainQueue& queue;
    std::unique_ptr<DBusEventLoop> loop; // absent without a bus

    // Bus thread only.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;
    std::vector<sdbus::Slot> matches;
    // The unique bus name BlueZ currently has, against which the senders of signals are compared;
    // empty while BlueZ is not on the bus.
    std::string bluezOwner;

    // Main thread only.
    std::weak_ptr<BleCentralDelegate> delegate;
    BluetoothState serviceState = BluetoothState::unknown; // before the objects are known
    std::string serviceProblem;                             // why the service cannot be reached, if so
    // True from the arrival of an object list until BlueZ becomes unavailable. While false, added
    // objects and property changes are ignored, because the next full list replaces the mirror
    // anyway.
    bool objectsKnown = false;
    // The last state the delegate was told, kept so that only changes are reported.
    BluetoothState reportedState = BluetoothState::unknown;
    std::map<std::string, Adapter> adapters;
    std::map<std::string, Device> devices;
    std::map<std::string, Service> services;
    std::map<std::string, Characteristic> characteristics;
    std::map<std::string, Held> held; // by upper-case address
    bool scanning = false;
    std::string scanService;
    // Addresses already reported, so each device is reported at most once per scan however often
    // it advertises.
    std::set<std::string> reportedThisScan;
    // A count rather than a flag: discovery for the list goes on until each opening has been
    // matched by a close.
    int systemListOpen = 0;
    // Whether discovery has been requested, set when the request is queued and not when BlueZ
    // confirms it.
    bool discoveryOn = false;
    // Whether the filter last sent was limited to the scanned service; compared in updateDiscovery
    // to see if a new filter is due.
    bool discoveryFilterHasService = false;

    // MARK: Threads

    void onBus(std::function<void(Impl&)> work)
    {
        // Without a bus the work is dropped unrun. The plain `this` is valid because the
        // destructor stops the loop before the members go.
        if (loop)
            loop->post([this, work = std::move(work)] { work(*this); });
    }

    void onMain(std::function<void(Impl&)> work)
    {
        // The weak pointer lets work that is still queued when the central is destroyed fall away
        // instead of touching freed memory.
        queue.async([weak = weak_from_this(), work = std::move(work)] {
            if (auto self = weak.lock())
                work(*self);
        });
    }

    // Queues even when already on the main thread, which keeps the promise that no report comes
    // from inside a call. The delegate is taken now, not when the report runs, so one queued
    // before setDelegate still goes to the earlier delegate.
    void report(std::function<void(BleCentralDelegate&)> f)
    {
        queue.async([weak = delegate, f = std::move(f)] {
            if (auto d = weak.lock())
                f(*d);
        });
    }

    // MARK: Bus thread

    sdbus::IProxy& proxy(const std::string& path)
    {
        // Creates the proxy on first use and keeps it. It has to stay alive because an sdbus-c++
        // proxy owns its pending asynchronous calls; destroying it would cancel their replies.
        auto& slot = proxies[path];
        if (!slot)
            slot = sdbus::createProxy(loop->connection(), kBlueZ, path);
        return *slot;
    }

    // Calls a method without arguments or results; `done` runs on the main thread with its error.
    void call(const std::string& path, const char* interface, const char* method,
              std::function<void(Impl&, std::optional<BleError>)> done = nullptr,
              std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        // `interface` and `method` are captured as plain pointers and read later on the bus
        // thread, so callers must pass string constants. `path` is copied, which lets callers pass
        // a key of the mirror that may be erased before the work runs.
        onBus([path, interface, method, done = std::move(done), timeout](Impl& self) {
            try {
                const std::string name = method;
                self.proxy(path).callMethodAsync(name).onInterface(interface).withTimeout(timeout).uponReplyInvoke(
                    [&self, done, path, name](const sdbus::Error* error) {
                        if (error)
                            log().info(name + " " + path + ": " + error->getName() + " " + error->getMessage());
                        std::optional<BleError> result;
                        if (error)
                            result = toBleError(*error);
                        // The reply arrives on the bus thread, while `done` changes main-thread
                        // state such as `held`.
                        if (done)
                            self.onMain([done, result](Impl& s) { done(s, result); });
                    });
            } catch (const sdbus::Error& e) {
                // A call that cannot be sent throws instead of producing a reply, so `done` gets
                // its error from here; otherwise a connect would stay in the connecting state.
                if (done)
                    self.onMain([done, error = toBleError(e)](Impl& s) { done(s, error); });
            }
        });
    }

    // Runs on the bus thread. The matches are installed before the objects are requested, so that
    // a change made while the list is on its way is not missed.
    void subscribe()
    {
        auto& connection = loop->connection();
        // Signals carry the sender's unique name, never "org.bluez", hence the comparison with
        // bluezOwner. Until the owner is known every signal is refused; the list fetched
        // afterwards already contains those changes.
        auto fromBlueZ = [this](sdbus::Message& message) {
            return !bluezOwner.empty() && message.getSender() == bluezOwner;
        };
        // Objects coming and going. The variants are unpacked here on the bus thread, and the main
        // thread receives only plain copies.
        matches.push_back(connection.addMatch(
            "type='signal',interface='org.freedesktop.DBus.ObjectManager',path='/'",
            [this, fromBlueZ](sdbus::Message& message) {
                if (!fromBlueZ(message))
                    return;
                sdbus::ObjectPath path;
                if (message.getMemberName() == "InterfacesAdded") {
                    InterfaceMap interfaces;
                    message >> path >> interfaces;
                    onMain([path = std::string(path), bags = readInterfaces(interfaces)](Impl& s) {
                        s.objectAdded(path, bags);
                    });
                } else if (message.getMemberName() == "InterfacesRemoved") {
                    std::vector<std::string> interfaces;
                    message >> path >> interfaces;
                    onMain([path = std::string(path), interfaces](Impl& s) { s.objectRemoved(path, interfaces); });
                }
            }));
        // One match covers every object below /org/bluez, so no subscription per device or
        // characteristic is needed. Notified GATT values arrive here too, as changes of the Value
        // property.
        matches.push_back(
            connection.addMatch("type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                                "path_namespace='/org/bluez'",
                                [this, fromBlueZ](sdbus::Message& message) {
                                    if (!fromBlueZ(message))
                                        return;
                                    std::string interface;
                                    std::map<std::string, sdbus::Variant> changed;
                                    std::vector<std::string> invalidated;
                                    message >> interface >> changed >> invalidated;
                                    PropertyBag bag = readBag(changed);
                                    bag.invalidated = std::move(invalidated);
                                    onMain([path = message.getPath(), interface, bag = std::move(bag)](Impl& s) {
                                        s.propertiesChanged(path, interface, bag);
                                    });
                                }));
        // Follows BlueZ stopping, starting and restarting. This also brings the central to life
        // when bluetoothd is started only after this program.
        matches.push_back(connection.addMatch(
            "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
            "arg0='org.bluez'",
            [this](sdbus::Message& message) {
                std::string name, oldOwner, newOwner;
                message >> name >> oldOwner >> newOwner;
                bluezOwner = newOwner;
                if (newOwner.empty()) {
                    onMain([](Impl& s) { s.serviceLost(); });
                } else {
                    // Queued before the fetch begins, so the old mirror is cleared before the new
                    // list can reach the main thread.
                    onMain([](Impl& s) { s.serviceRestarting(); });
                    fetchObjects();
                }
            }));

        // Asks for the present owner, since NameOwnerChanged tells only of later changes. A
        // failure is not final: once BlueZ takes its name, the match above fetches the objects.
        auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bus->callMethodAsync("GetNameOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(std::string(kBlueZ))
            .uponReplyInvoke([this](const sdbus::Error* error, std::string owner) {
                if (error) {
                    onMain([](Impl& s) {
                        s.serviceUnavailable(BluetoothState::unsupported,
                                             "BlueZ (bluetoothd) is not running on the system bus");
                    });
                    return;
                }
                bluezOwner = owner;
                fetchObjects();
            });
        // Keeps this proxy alive until its reply has come. Its key is a path of the bus itself,
        // outside the BlueZ paths that proxy() is asked for.
        proxies["/org/freedesktop/DBus"] = std::move(bus);
    }

    // Gets all objects with their properties in one call, as the base to which later signals are
    // applied. Runs on the bus thread and must follow the assignment of bluezOwner, or signals
    // arriving after the list would be refused.
    void fetchObjects()
    {
        proxy("/")
            .callMethodAsync("GetManagedObjects")
            .onInterface(kObjectManager)
            .uponReplyInvoke([this](const sdbus::Error* error, std::map<sdbus::ObjectPath, InterfaceMap> objects) {
                if (error) {
                    // A refusal by the bus policy becomes unauthorized, so that it can be told
                    // apart from a computer without working Bluetooth.
                    const bool denied = error->getName() == "org.freedesktop.DBus.Error.AccessDenied";
                    onMain([denied, message = error->getMessage()](Impl& s) {
                        s.serviceUnavailable(denied ? BluetoothState::unauthorized : BluetoothState::unsupported,
                                             denied ? "the system bus refused this program access to BlueZ"
                                                    : "BlueZ did not list its objects (" + message + ")");
                    });
                    return;
                }
                std::map<std::string, InterfaceBags> snapshot;
                for (const auto& [path, interfaces] : objects)
                    snapshot.emplace(std::string(path), readInterfaces(interfaces));
                onMain([snapshot = std::move(snapshot)](Impl& s) { s.objectsFetched(snapshot); });
            });
    }

    // MARK: Main thread: the mirror of BlueZ's objects

    std::optional<std::string> chosenAdapter() const
    {
        // Takes the first powered adapter in path order, otherwise the first one. With hci0 off
        // and hci1 on the choice is hci1; with both off it is hci0, and the state becomes
        // poweredOff.
        for (const auto& [path, adapter] : adapters)
            if (adapter.powered)
                return path;
        if (!adapters.empty())
            return adapters.begin()->first;
        return std::nullopt;
    }

    // Before the objects are known the answer is whatever the service handlers stored: unknown at
    // first, then resetting, unauthorized or unsupported. Afterwards it follows from the adapters
    // alone.
    BluetoothState computeState() const
    {
        if (!objectsKnown)
            return serviceState;
        const auto adapter = chosenAdapter();
        if (!adapter)
            return BluetoothState::unsupported;
        return adapters.at(*adapter).powered ? BluetoothState::poweredOn : BluetoothState::poweredOff;
    }

    void updateState()
    {
        // Called after each change to the mirror; most changes leave the state as it was and end
        // here.
        const BluetoothState state = computeState();
        if (state == reportedState)
            return;
        reportedState = state;
        report([state](BleCentralDelegate& d) { d.centralDidUpdateState(state); });
        if (state != BluetoothState::poweredOn)
            discoveryOn = false; // BlueZ ends discovery with the adapter; asked again once it is back
        // Comes after discoveryOn has been cleared, so an adapter that went off is sent no
        // StopDiscovery, and one that came back is asked to start again if a scan or the list
        // still wants it.
        updateDiscovery();
    }

    // Looks only at devices of the chosen adapter and accepts an address in any case. The pointer
    // refers to a key of `devices` and is valid only while that entry exists, so it is used at
    // once or copied, not stored.
    const std::string* devicePath(const std::string& identifier) const
    {
        const auto adapter = chosenAdapter();
        for (const auto& [path, device] : devices)
            if (adapter && device.adapter == *adapter && sameText(device.address, identifier))
                return &path;
        return nullptr;
    }

    // Joins characteristic, service and device by their object paths. If a device has the same
    // UUID twice, the first in path order is taken. The result points at a key of
    // `characteristics`, with the same limited lifetime as in devicePath.
    const std::string* characteristicPath(const std::string& identifier, const std::string& uuid) const
    {
        const std::string* device = devicePath(identifier);
        if (!device)
            return nullptr;
        for (const auto& [path, c] : characteristics) {
            const auto service = services.find(c.service);
            if (service != services.end() && service->second.device == *device && sameText(c.uuid, uuid))
                return &path;
        }
        return nullptr;
    }

    void applyObject(const std::string& path, const InterfaceBags& bags)
    {
        // The entry is created before its properties are applied, because applyProperties ignores
        // paths it does not know. operator[] leaves an existing entry alone, so a further
        // interface on a known object loses nothing.
        for (const auto& [interface, bag] : bags) {
            if (interface == kAdapterInterface)
                adapters[path];
            else if (interface == kDeviceInterface)
                devices[path];
            else if (interface == kServiceInterface)
                services[path];
            else if (interface == kCharacteristicInterface)
                characteristics[path];
            else
                continue;
            applyProperties(path, interface, bag);
        }
    }

    // Replaces the whole mirror. Sorted paths put an adapter such as /org/bluez/hci0 before the
    // devices beneath it, so the adapter is already present when its devices are applied.
    void objectsFetched(const std::map<std::string, InterfaceBags>& snapshot)
    {
        adapters.clear();
        devices.clear();
        services.clear();
        characteristics.clear();
        for (const auto& [path, bags] : snapshot)
            if (path.rfind("/org/bluez", 0) == 0)
                applyObject(path, bags);
        objectsKnown = true;
        serviceProblem.clear();
        // A connection survives the new list only if its device is still found in it.
        dropVanishedHeld();
        updateState();
        // The scan may have been started before the list arrived. Devices already reported while
        // the list was applied are held back by reportedThisScan.
        if (scanning)
            reportScanCandidates(false);
    }

    void objectAdded(const std::string& path, const InterfaceBags& bags)
    {
        if (!objectsKnown || path.rfind("/org/bluez", 0) != 0)
            return;
        // Worked out before applyObject, which inserts the path and would make every device look
        // old.
        const bool newDevice = bags.count(kDeviceInterface) && !devices.count(path);
        applyObject(path, bags);
        // An object created during a scan counts as in range, even if its properties held no RSSI.
        if (newDevice && scanning)
            considerForScan(path, true);
        updateState();
    }

    // Only the named interfaces go; erasing a path that is not in the map does nothing.
    // Connections are checked afterwards because losing either the device or its adapter makes
    // devicePath fail.
    void objectRemoved(const std::string& path, const std::vector<std::string>& interfaces)
    {
        for (const auto& interface : interfaces) {
            if (interface == kAdapterInterface)
                adapters.erase(path);
            else if (interface == kDeviceInterface)
                devices.erase(path);
            else if (interface == kServiceInterface)
                services.erase(path);
            else if (interface == kCharacteristicInterface)
                characteristics.erase(path);
        }
        dropVanishedHeld();
        updateState();
    }

    void propertiesChanged(const std::string& path, const std::string& interface, const PropertyBag& bag)
    {
        if (!objectsKnown)
            return;
        applyProperties(path, interface, bag);
        updateState();
    }

    // Merges the properties a message carried into an existing entry. Used for full objects and
    // for change signals alike, so absent properties must leave the stored ones as they are.
    void applyProperties(const std::string& path, const std::string& interface, const PropertyBag& bag)
    {
        if (interface == kAdapterInterface) {
            if (auto it = adapters.find(path); it != adapters.end() && bag.powered)
                it->second.powered = *bag.powered;
            return;
        }
        if (interface == kDeviceInterface) {
            auto it = devices.find(path);
            if (it == devices.end())
                return;
            Device& d = it->second;
            if (bag.adapter)
                d.adapter = *bag.adapter;
            // Stored in upper case because linkDropped and servicesResolved look this address up
            // in `held`.
            if (bag.address)
                d.address = upper(*bag.address);
            if (bag.name)
                d.name = bag.name;
            if (bag.alias)
                d.alias = bag.alias;
            if (bag.uuids)
                d.uuids = *bag.uuids;
            // Checked before the new RSSI value, so that a message carrying both leaves the device
            // marked as heard.
            if (std::find(bag.invalidated.begin(), bag.invalidated.end(), "RSSI") != bag.invalidated.end())
                d.seen = false;
            const bool heard = bag.rssi.has_value();
            if (heard)
                d.seen = true;
            // Acts on the transition only. A new entry starts as not connected, so a device first
            // listed as disconnected does not count as a dropped link.
            if (bag.connected && *bag.connected != d.connected) {
                d.connected = *bag.connected;
                if (!d.connected)
                    linkDropped(d.address);
            }
            // A repeated true does no harm: servicesResolved reports only while an answer is owed.
            if (bag.servicesResolved) {
                d.servicesResolved = *bag.servicesResolved;
                if (d.servicesResolved)
                    servicesResolved(d.address);
            }
            // Reconsidered on a fresh advertisement, and also when UUIDs arrive, since the service
            // may become known only after the device was first heard. It comes last so that it
            // sees all the updated fields.
            if (scanning && (heard || bag.uuids))
                considerForScan(path, false);
            return;
        }
        if (interface == kServiceInterface) {
            if (auto it = services.find(path); it != services.end()) {
                if (bag.device)
                    it->second.device = *bag.device;
                if (bag.uuid)
                    it->second.uuid = upper(*bag.uuid);
            }
            return;
        }
        if (interface == kCharacteristicInterface) {
            auto it = characteristics.find(path);
            if (it == characteristics.end())
                return;
            Characteristic& c = it->second;
            if (bag.service)
                c.service = *bag.service;
            if (bag.uuid)
                c.uuid = upper(*bag.uuid);
            if (bag.flags)
                c.flags = *bag.flags;
            if (bag.mtu)
                c.mtu = bag.mtu;
            // Comes after service and uuid have been stored, because valueChanged needs both to
            // work out whose value it is.
            if (bag.value)
                valueChanged(path, *bag.value);
        }
    }

    // MARK: Main thread: reports of this program's connections

    std::string addressOfCharacteristic(const std::string& path) const
    {
        const auto c = characteristics.find(path);
        if (c == characteristics.end())
            return {};
        const auto s = services.find(c->second.service);
        if (s == services.end())
            return {};
        const auto d = devices.find(s->second.device);
        return d == devices.end() ? std::string() : d->second.address;
    }

    void valueChanged(const std::string& path, const std::vector<uint8_t>& value)
    {
        // Values of devices this program does not hold, or has not subscribed to, are dropped
        // here; BlueZ may publish them on behalf of other programs. The report owns copies,
        // because the mirror may change before it runs.
        const std::string address = addressOfCharacteristic(path);
        const auto h = held.find(address);
        if (h == held.end() || !h->second.notifying)
            return;
        const std::string uuid = characteristics.at(path).uuid;
        report([address, uuid, value](BleCentralDelegate& d) {
            d.peripheralDidUpdateValue(address, uuid, value, std::nullopt);
        });
    }

    // May be called both by the Connected=false signal and by the reply to Disconnect. Whichever
    // comes first erases the entry, and the other finds none, so the delegate hears of one
    // disconnection.
    void linkDropped(const std::string& address)
    {
        const auto h = held.find(address);
        if (h == held.end() || h->second.state == BlePeripheralState::connecting)
            return; // a pending Connect reports through its own reply
        held.erase(h);
        report([address](BleCentralDelegate& d) { d.centralDidDisconnect(address, std::nullopt); });
    }

    // Answers a discoverServices call that had to wait, and clears the flag so that it is answered
    // once.
    void servicesResolved(const std::string& address)
    {
        const auto h = held.find(address);
        if (h == held.end() || !h->second.servicesPending)
            return;
        h->second.servicesPending = false;
        report([address](BleCentralDelegate& d) { d.peripheralDidDiscoverServices(address, std::nullopt); });
    }

    void dropVanishedHeld()
    {
        // Collects first and erases afterwards, since erasing inside the range loop would
        // invalidate its iterator. Pending connects are dropped as well; their late reply then
        // finds no entry and stays silent.
        std::vector<std::string> gone;
        for (const auto& [address, h] : held)
            if (!devicePath(address))
                gone.push_back(address);
        for (const auto& address : gone) {
            held.erase(address);
            report([address](BleCentralDelegate& d) { d.centralDidDisconnect(address, std::nullopt); });
        }
    }

    // The empty problem text means that unavailableReason gives no reason: the service is expected
    // back.
    void serviceLost() { serviceUnavailable(BluetoothState::resetting, {}); }

    void serviceRestarting() { serviceUnavailable(BluetoothState::resetting, {}); }

    // The mirror is emptied before dropVanishedHeld, which therefore finds no path for any held
    // device and reports every connection as ended. discoveryOn is cleared before updateState so
    // that no stop request goes to a service that is gone.
    void serviceUnavailable(BluetoothState state, std::string problem)
    {
        objectsKnown = false;
        serviceState = state;
        serviceProblem = std::move(problem);
        adapters.clear();
        devices.clear();
        services.clear();
        characteristics.clear();
        discoveryOn = false;
        dropVanishedHeld();
        updateState();
    }

    // MARK: Main thread: discovery

    void considerForScan(const std::string& path, bool justAppeared)
    {
        const auto it = devices.find(path);
        if (it == devices.end())
            return;
        const Device& d = it->second;
        const auto adapter = chosenAdapter();
        if (!adapter || d.adapter != *adapter || !contains(d.uuids, scanService))
            return;
        if (!(justAppeared || d.seen || d.connected) || reportedThisScan.count(d.address))
            return;
        reportedThisScan.insert(d.address);
        BlePeripheralInfo info{d.address, d.name, std::nullopt};
        // BlueZ fills the alias of a nameless device with its address written with dashes, so
        // AA:BB:CC:DD:EE:FF gets AA-BB-CC-DD-EE-FF. That is no name, and `name` stays empty then.
        if (d.alias) {
            std::string addressAsAlias = d.address;
            std::replace(addressAsAlias.begin(), addressAsAlias.end(), ':', '-');
            if (!sameText(*d.alias, addressAsAlias))
                info.name = d.alias;
        }
        report([info](BleCentralDelegate& delegateRef) { delegateRef.centralDidDiscover(info); });
    }

    // Offers every known device to considerForScan, for those that will not trigger a signal of
    // their own, such as one already connected.
    void reportScanCandidates(bool)
    {
        for (const auto& [path, device] : devices)
            considerForScan(path, false);
    }

    // Brings BlueZ's discovery in line with what is wanted, and may be called after any change.
    // With the list open there is no UUID filter; a scan starting then sends a filter with the
    // UUID but no second StartDiscovery; when the scan stops, the filter is sent again without it.
    void updateDiscovery()
    {
        const auto adapter = chosenAdapter();
        const bool wanted = (scanning || systemListOpen > 0) && adapter && computeState() == BluetoothState::poweredOn;
        const bool withService = scanning && !scanService.empty();
        if (wanted && (!discoveryOn || withService != discoveryFilterHasService)) {
            std::map<std::string, sdbus::Variant> filter;
            filter["Transport"] = sdbus::Variant(std::string("le"));
            filter["DuplicateData"] = sdbus::Variant(false);
            if (withService)
                filter["UUIDs"] = sdbus::Variant(std::vector<std::string>{scanService});
            // Must be read before discoveryOn is set on the next line.
            const bool start = !discoveryOn;
            discoveryOn = true;
            discoveryFilterHasService = withService;
            onBus([path = *adapter, filter, start](Impl& self) {
                auto& adapterProxy = self.proxy(path);
                adapterProxy.callMethodAsync("SetDiscoveryFilter")
                    .onInterface(kAdapterInterface)
                    .withArguments(filter)
                    .uponReplyInvoke([](const sdbus::Error* error) {
                        if (error)
                            log().info("SetDiscoveryFilter: " + error->getMessage());
                    });
                // Sent after the filter on the same connection, so BlueZ has the filter before
                // discovery begins.
                if (start)
                    adapterProxy.callMethodAsync("StartDiscovery")
                        .onInterface(kAdapterInterface)
                        .uponReplyInvoke([](const sdbus::Error* error) {
                            if (error)
                                log().info("StartDiscovery: " + error->getMessage());
                        });
            });
        } else if (!wanted && discoveryOn) {
            discoveryOn = false;
            if (adapter)
                call(*adapter, kAdapterInterface, "StopDiscovery");
        }
    }
};

// MARK: BlueZCentral

std::shared_ptr<BlueZCentral> BlueZCentral::createOnSystemBus(MainQueue& queue)
{
    auto impl = std::make_shared<Impl>(queue);
    try {
        impl->loop = std::make_unique<DBusEventLoop>(sdbus::createSystemBusConnection());
    } catch (const std::exception& e) {
        impl->serviceState = BluetoothState::unsupported;
        impl->serviceProblem = std::string("the system D-Bus cannot be reached (") + e.what() + ")";
    }
    // Subscribing is posted to the bus thread, because it fills members that belong to that
    // thread.
    if (impl->loop)
        impl->onBus([](Impl& self) { self.subscribe(); });
    return std::make_shared<BlueZCentral>(impl);
}

// Same as createOnSystemBus, but for a bus at a given address.
std::shared_ptr<BlueZCentral> BlueZCentral::createOnBus(MainQueue& queue, const std::string& address)
{
    auto impl = std::make_shared<Impl>(queue);
    try {
        impl->loop = std::make_unique<DBusEventLoop>(sdbus::createSessionBusConnectionWithAddress(address));
    } catch (const std::exception& e) {
        impl->serviceState = BluetoothState::unsupported;
        impl->serviceProblem = std::string("the D-Bus at ") + address + " cannot be reached (" + e.what() + ")";
    }
    if (impl->loop)
        impl->onBus([](Impl& self) { self.subscribe(); });
    return std::make_shared<BlueZCentral>(impl);
}

BlueZCentral::BlueZCentral(std::shared_ptr<Impl> impl) : impl_(std::move(impl))
{
    // The state at creation counts as already reported, so the delegate hears only of later
    // changes and has to read state() for the first one.
    impl_->reportedState = impl_->computeState();
}

BlueZCentral::~BlueZCentral() = default;

void BlueZCentral::setDelegate(std::weak_ptr<BleCentralDelegate> delegate)
{
    impl_->delegate = std::move(delegate);
}

BluetoothState BlueZCentral::state() const
{
    // Computed from the mirror, so it can be ahead of a state report that is still queued.
    return impl_->computeState();
}

std::optional<std::string> BlueZCentral::unavailableReason() const
{
    std::string problem;
    // While the first list is awaited or BlueZ restarts, serviceProblem is empty and no reason is
    // given. An adapter that is merely switched off gives none either.
    if (!impl_->objectsKnown)
        problem = impl_->serviceProblem;
    else if (!impl_->chosenAdapter())
        problem = "BlueZ reports no Bluetooth adapter";
    if (problem.empty())
        return std::nullopt;
    return "Bluetooth is unavailable on this computer: " + problem + ".";
}

void BlueZCentral::scanForPeripherals(const std::string& serviceUUID)
{
    impl_->scanning = true;
    impl_->scanService = upper(serviceUUID);
    // Cleared so that a new scan reports devices again that an earlier one had already reported.
    // This must precede the pass over known devices below.
    impl_->reportedThisScan.clear();
    impl_->updateDiscovery();
    impl_->reportScanCandidates(true);
}

void BlueZCentral::stopScan()
{
    if (!impl_->scanning)
        return;
    // Discovery itself goes on if the system device list is still open; updateDiscovery then only
    // removes the service filter.
    impl_->scanning = false;
    impl_->updateDiscovery();
}

bool BlueZCentral::isScanning() const
{
    return impl_->scanning;
}

BlePeripheralState BlueZCentral::peripheralState(const std::string& identifier) const
{
    const auto it = impl_->held.find(upper(identifier));
    return it == impl_->held.end() ? BlePeripheralState::disconnected : it->second.state;
}

void BlueZCentral::connect(const std::string& identifier)
{
    const std::string address = upper(identifier);
    const std::string* path = impl_->devicePath(address);
    if (!path) {
        impl_->report([address](BleCentralDelegate& d) { d.centralDidFailToConnect(address, unknownDevice()); });
        return;
    }
    // Starts from a fresh entry, so flags and write counts of an earlier connection to this
    // address do not carry over. It is set before the call because the reply looks for an entry
    // that is connecting.
    impl_->held[address] = Impl::Held{};
    impl_->call(*path, kDeviceInterface, "Connect", [address](Impl& self, std::optional<BleError> error) {
        const auto h = self.held.find(address);
        if (h == self.held.end() || h->second.state != BlePeripheralState::connecting)
            return; // cancelled or let go meanwhile
        // Already connected counts as success: the system may have made the link before, and this
        // program simply joins it.
        if (error && error->name() != "org.bluez.Error.AlreadyConnected") {
            self.held.erase(h);
            self.report([address, error](BleCentralDelegate& d) { d.centralDidFailToConnect(address, error); });
            return;
        }
        h->second.state = BlePeripheralState::connected;
        self.report([address](BleCentralDelegate& d) { d.centralDidConnect(address); });
    });
}

void BlueZCentral::cancelConnection(const std::string& identifier)
{
    const std::string address = upper(identifier);
    const auto h = impl_->held.find(address);
    if (h == impl_->held.end() || h->second.state == BlePeripheralState::disconnecting)
        return;
    // Set before linkDropped can run, since that ignores entries that are still connecting.
    h->second.state = BlePeripheralState::disconnecting;
    const std::string* path = impl_->devicePath(address);
    if (!path) {
        impl_->linkDropped(address);
        return;
    }
    // BlueZ's Disconnect also ends a Connect still under way.
    impl_->call(*path, kDeviceInterface, "Disconnect", [address](Impl& self, std::optional<BleError>) {
        // The state is checked because the address may have been connected anew meanwhile; that
        // newer entry must not be dropped by this late reply. The error is ignored, so even a
        // failed Disconnect ends this program's connection.
        const auto it = self.held.find(address);
        if (it != self.held.end() && it->second.state == BlePeripheralState::disconnecting)
            self.linkDropped(address);
    });
}

void BlueZCentral::releaseConnection(const std::string& identifier)
{
    const std::string address = upper(identifier);
    const auto h = impl_->held.find(address);
    if (h == impl_->held.end())
        return;
    // Only one notifying flag is kept per device, so StopNotify goes to each of its
    // characteristics that can notify. The link stays up.
    if (h->second.notifying) {
        for (const auto& [path, c] : impl_->characteristics)
            if (impl_->addressOfCharacteristic(path) == address && contains(c.flags, "notify"))
                impl_->call(path, kCharacteristicInterface, "StopNotify");
    }
    // Once the entry is gone, a later Connected=false signal causes no second report.
    impl_->held.erase(h);
    impl_->report([address](BleCentralDelegate& d) { d.centralDidDisconnect(address, std::nullopt); });
}

void BlueZCentral::discoverServices(const std::string& identifier, const std::string&)
{
    const std::string address = upper(identifier);
    const auto h = impl_->held.find(address);
    const std::string* path = impl_->devicePath(address);
    // Needs a connection made through connect(); without one nothing is reported.
    if (h == impl_->held.end() || !path)
        return;
    // BlueZ resolves the services by itself after connecting, so there is nothing to request:
    // either they are ready now, or the answer waits for the ServicesResolved property.
    if (impl_->devices.at(*path).servicesResolved) {
        impl_->report([address](BleCentralDelegate& d) { d.peripheralDidDiscoverServices(address, std::nullopt); });
        return;
    }
    h->second.servicesPending = true; // reported when BlueZ has resolved them
}

// Reads the mirror and gives upper-case UUIDs. The list is complete only after the services have
// been reported as discovered.
std::vector<std::string> BlueZCentral::services(const std::string& identifier) const
{
    std::vector<std::string> out;
    const std::string* path = impl_->devicePath(identifier);
    if (!path)
        return out;
    for (const auto& [servicePath, service] : impl_->services)
        if (service.device == *path)
            out.push_back(service.uuid);
    return out;
}

void BlueZCentral::discoverCharacteristics(const std::string& identifier, const std::string& serviceUUID,
                                           const std::string&)
{
    // BlueZ has them all once the services are resolved.
    const std::string address = upper(identifier);
    // The address is reported in upper case, but the service UUID goes back just as the caller
    // spelled it.
    impl_->report([address, serviceUUID](BleCentralDelegate& d) {
        d.peripheralDidDiscoverCharacteristics(address, serviceUUID, std::nullopt);
    });
}

std::vector<BleCharacteristic> BlueZCentral::characteristics(const std::string& identifier,
                                                             const std::string& serviceUUID) const
{
    std::vector<BleCharacteristic> out;
    const std::string* device = impl_->devicePath(identifier);
    if (!device)
        return out;
    // Characteristics whose service is not, or no longer, in the mirror are passed over.
    for (const auto& [path, c] : impl_->characteristics) {
        const auto service = impl_->services.find(c.service);
        if (service == impl_->services.end() || service->second.device != *device ||
            !sameText(service->second.uuid, serviceUUID))
            continue;
        out.push_back({c.uuid, contains(c.flags, "write"), contains(c.flags, "write-without-response"),
                       contains(c.flags, "notify")});
    }
    return out;
}

void BlueZCentral::setNotifyValue(const std::string& identifier, const std::string& characteristicUUID, bool enabled)
{
    const std::string address = upper(identifier);
    const std::string* path = impl_->characteristicPath(address, characteristicUUID);
    const std::string uuid = upper(characteristicUUID);
    if (!path) {
        if (enabled)
            impl_->report([address, uuid](BleCentralDelegate& d) {
                d.peripheralDidUpdateNotificationState(address, uuid, unknownDevice());
            });
        return;
    }
    if (!enabled) {
        // Cleared at once, not on the reply, so values that still arrive before BlueZ stops are
        // dropped. Switching off is not reported to the delegate.
        if (auto h = impl_->held.find(address); h != impl_->held.end())
            h->second.notifying = false;
        impl_->call(*path, kCharacteristicInterface, "StopNotify");
        return;
    }
    impl_->call(*path, kCharacteristicInterface, "StartNotify",
                [address, uuid](Impl& self, std::optional<BleError> error) {
                    // If the connection ended before the reply, nothing is reported, as the
                    // delegate has already been told of the disconnection.
                    const auto h = self.held.find(address);
                    if (h == self.held.end())
                        return;
                    // Set only on success; values that arrive before this point are not passed on.
                    if (!error)
                        h->second.notifying = true;
                    self.report([address, uuid, error](BleCentralDelegate& d) {
                        d.peripheralDidUpdateNotificationState(address, uuid, error);
                    });
                });
}

bool BlueZCentral::isNotifying(const std::string& identifier, const std::string&) const
{
    const auto h = impl_->held.find(upper(identifier));
    return h != impl_->held.end() && h->second.notifying;
}

size_t BlueZCentral::maximumWriteValueLength(const std::string& identifier, BleWriteType) const
{
    // One ATT write carries the MTU less its 3-byte header; BLE-MIDI packets are never split
    // over a long write.
    size_t longest = kSmallestWrite;
    const std::string address = upper(identifier);
    // Takes the largest MTU reported by the device's characteristics: 247 gives 244 bytes, while
    // 23 or none gives 20. The test for more than 3 keeps the unsigned subtraction from wrapping
    // round to a huge length.
    for (const auto& [path, c] : impl_->characteristics)
        if (c.mtu && *c.mtu > 3 && impl_->addressOfCharacteristic(path) == address)
            longest = std::max<size_t>(longest, *c.mtu - 3u);
    return longest;
}

bool BlueZCentral::canSendWriteWithoutResponse(const std::string& identifier) const
{
    const auto h = impl_->held.find(upper(identifier));
    // False for a device this program does not hold. With 3 writes unanswered another may go; with
    // 4 the caller waits for peripheralIsReadyToSendWriteWithoutResponse.
    return h != impl_->held.end() && h->second.writesInFlight < kWritesWithoutResponseInFlight;
}

void BlueZCentral::writeValue(const std::string& identifier, const std::string& characteristicUUID,
                              const std::vector<uint8_t>& value, BleWriteType type)
{
    const std::string address = upper(identifier);
    const std::string uuid = upper(characteristicUUID);
    const std::string* path = impl_->characteristicPath(address, characteristicUUID);
    const auto h = impl_->held.find(address);
    const bool withResponse = type == BleWriteType::withResponse;
    // Only a write with response owes the caller an answer, so a write without response to an
    // unknown target is dropped silently.
    if (!path || h == impl_->held.end()) {
        if (withResponse)
            impl_->report(
                [address, uuid](BleCentralDelegate& d) { d.peripheralDidWriteValue(address, uuid, unknownDevice()); });
        return;
    }
    // Counted here on the main thread, before the request is sent, so that a caller writing in a
    // loop sees the limit at once.
    if (!withResponse)
        ++h->second.writesInFlight;
    std::map<std::string, sdbus::Variant> options;
    // BlueZ chooses the ATT operation by this option: "request" is acknowledged by the peripheral,
    // "command" is not.
    options["type"] = sdbus::Variant(std::string(withResponse ? "request" : "command"));
    auto done = [address, uuid, withResponse](Impl& self, std::optional<BleError> error) {
        if (withResponse) {
            self.report(
                [address, uuid, error](BleCentralDelegate& d) { d.peripheralDidWriteValue(address, uuid, error); });
            return;
        }
        const auto it = self.held.find(address);
        if (it == self.held.end())
            return;
        // Readiness is reported on leaving the full state, not after each write: going from 4 to 3
        // reports, going from 3 to 2 does not.
        const bool wasFull = it->second.writesInFlight >= kWritesWithoutResponseInFlight;
        // Kept at zero or above because a reply can belong to an earlier connection to the same
        // address, whose count was replaced by a fresh entry.
        it->second.writesInFlight = std::max(0, it->second.writesInFlight - 1);
        if (wasFull)
            self.report([address](BleCentralDelegate& d) { d.peripheralIsReadyToSendWriteWithoutResponse(address); });
    };
    // Built here rather than through call(), which takes no arguments. The value is copied, as the
    // caller's buffer may be gone by the time the bus thread sends it.
    impl_->onBus([path = *path, value, options, done](Impl& self) {
        try {
            self.proxy(path)
                .callMethodAsync("WriteValue")
                .onInterface(kCharacteristicInterface)
                .withArguments(value, options)
                .uponReplyInvoke([&self, done](const sdbus::Error* error) {
                    std::optional<BleError> result;
                    if (error)
                        result = toBleError(*error);
                    self.onMain([done, result](Impl& s) { done(s, result); });
                });
        } catch (const sdbus::Error& e) {
            // A write that could not be sent must reach `done` too, or its place in the in-flight
            // count would never be freed.
            self.onMain([done, error = toBleError(e)](Impl& s) { done(s, error); });
        }
    });
}

void BlueZCentral::openSystemDeviceList()
{
    ++impl_->systemListOpen;
    impl_->updateDiscovery();
}

void BlueZCentral::closeSystemDeviceList()
{
    // Kept from going negative, so a surplus close does not cancel out a later opening.
    impl_->systemListOpen = std::max(0, impl_->systemListOpen - 1);
    impl_->updateDiscovery();
}

std::vector<BleSystemDevice> BlueZCentral::systemDevices() const
{
    std::vector<BleSystemDevice> out;
    const auto adapter = impl_->chosenAdapter();
    if (!adapter)
        return out;
    for (const auto& [path, d] : impl_->devices) {
        if (d.adapter != *adapter)
            continue;
        // Joins name and alias when they differ: "Piano" with alias "Studio" gives "Piano Studio",
        // with alias "piano" just "Piano", and an alias without a name stands alone.
        std::string name = d.name.value_or("");
        if (d.alias && !sameText(*d.alias, name))
            name += (name.empty() ? "" : " ") + *d.alias;
        out.push_back({d.address, name, d.connected});
    }
    return out;
}

// Makes no entry in `held`, so the delegate gets no connection reports; the result shows in
// systemDevices() once BlueZ signals it. An unknown device is ignored.
void BlueZCentral::connectSystemDevice(const std::string& identifier)
{
    if (const std::string* path = impl_->devicePath(identifier))
        impl_->call(*path, kDeviceInterface, "Connect");
}

std::optional<BleError> BlueZCentral::disconnectSystemDevice(const std::string& identifier)
{
    const std::string* path = impl_->devicePath(identifier);
    if (!path)
        return unknownDevice();
    // No error returned means only that the request was queued; a refusal by BlueZ is just logged.
    // If this program holds the device as well, the resulting signal ends that connection and is
    // reported.
    impl_->call(*path, kDeviceInterface, "Disconnect");
    return std::nullopt;
}

std::optional<BleError> BlueZCentral::activateSystemMIDI(const std::string& identifier)
{
    const std::string* path = impl_->devicePath(identifier);
    if (!path)
        return unknownDevice();
    // Refused on the mirror's word, without asking BlueZ, because Connect on a device that is not
    // connected would set up a new link instead of adding profiles to the present one.
    if (!impl_->devices.at(*path).connected)
        return BleError("org.bluez.Error.NotConnected", "Not Connected");
    // Connect on a connected device brings up the profiles not yet connected, the MIDI one among
    // them, which gives bluetoothd's MIDI plugin the link.
    impl_->call(*path, kDeviceInterface, "Connect");
    return std::nullopt;
}

} // namespace ostrel
