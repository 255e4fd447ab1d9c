#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ostrel {

// A FIFO queue of work that runs one item at a time, off the main thread.
class SerialQueue {
public:
    virtual ~SerialQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    virtual const std::string& label() const = 0;
};

// One worker thread. The destructor finishes the queued work, then joins.
class ThreadSerialQueue final : public SerialQueue {
public:
    explicit ThreadSerialQueue(std::string label);
    ~ThreadSerialQueue() override;
    ThreadSerialQueue(const ThreadSerialQueue&) = delete;
    ThreadSerialQueue& operator=(const ThreadSerialQueue&) = delete;

    void async(std::function<void()> work) override;
    const std::string& label() const override { return label_; }
    // Blocks until everything queued before this call has run.
    void drain();

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> work_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

// For tests: either runs work at once on the calling thread, or holds it until the test steps it.
class ManualSerialQueue final : public SerialQueue {
public:
    enum class Mode { inlined, stepped };
    explicit ManualSerialQueue(std::string label, Mode mode = Mode::stepped);

    void async(std::function<void()> work) override;
    const std::string& label() const override { return label_; }

    bool runNext();
    size_t runAll();
    size_t pendingCount() const;

private:
    std::string label_;
    Mode mode_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

} // namespace ostrel
