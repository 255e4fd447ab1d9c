#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ostrel {

// Keeps a connection alive; dropping it disconnects. Safe to outlive what it is connected to.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Subscription(Subscription&& other) noexcept : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto d = std::exchange(disconnect_, nullptr))
            d();
    }
    bool isConnected() const { return disconnect_ != nullptr; }

private:
    std::function<void()> disconnect_;
};

// A list of callbacks. A callback may disconnect itself or others while it runs; one connected
// during an emission is first called by the next emission.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    Subscription connect(Callback callback) const
    {
        auto slot = std::make_shared<Slot>();
        slot->callback = std::move(callback);
        {
            std::lock_guard lock(state_->mutex);
            state_->slots.push_back(slot);
        }
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Slot> weakSlot = slot;
        return Subscription([weakState, weakSlot] {
            auto s = weakSlot.lock();
            if (s)
                s->active = false;
            if (auto state = weakState.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase_if(state->slots, [&](const auto& p) { return p == s; });
            }
        });
    }

    void emit(Args... args) const
    {
        std::vector<std::shared_ptr<Slot>> slots;
        {
            std::lock_guard lock(state_->mutex);
            slots = state_->slots;
        }
        for (const auto& slot : slots)
            if (slot->active)
                slot->callback(args...);
    }

    size_t connectionCount() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->slots.size();
    }

private:
    struct Slot {
        Callback callback;
        std::atomic<bool> active{true};
    };
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Slot>> slots;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// An object whose published properties announce a change before it happens, so an observer of
// objectWillChange() still reads the old values.
class ObservableObject {
public:
    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject() = default;

    Signal<>& objectWillChange() { return objectWillChange_; }
    void sendWillChange() const { objectWillChange_.emit(); }

private:
    Signal<> objectWillChange_;
};

// One published property. Setting it announces the owner's will-change, then tells its own
// observers the new value, both before the value changes.
template <class T>
class Published {
public:
    explicit Published(ObservableObject* owner = nullptr, T initial = T{}) : owner_(owner), value_(std::move(initial)) {}
    Published(ObservableObject& owner, T initial) : Published(&owner, std::move(initial)) {}

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    operator const T&() const { return value_; }

    void set(T value)
    {
        announce(value);
        value_ = std::move(value);
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // Publishes only a different value; returns whether it changed.
    bool setIfChanged(T value)
    {
        if (value_ == value)
            return false;
        set(std::move(value));
        return true;
    }

    // Edits a copy and publishes it.
    template <class F>
    void modify(F&& edit)
    {
        T copy = value_;
        edit(copy);
        set(std::move(copy));
    }

    // Called before each change with the value about to be stored.
    Subscription sink(std::function<void(const T&)> observer) const { return willSet_.connect(std::move(observer)); }

private:
    void announce(const T& next)
    {
        if (owner_)
            owner_->sendWillChange();
        willSet_.emit(next);
    }

    ObservableObject* owner_;
    T value_;
    Signal<const T&> willSet_;
};

} // namespace ostrel
