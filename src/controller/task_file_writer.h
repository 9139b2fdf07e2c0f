#pragma once
// Writes the mass-message queue's file on a thread of its own, so that a queue of 100,000
// recipients (a 28 MB file) never holds the window. Saves are written in the order they were
// handed over; one still waiting when a newer one comes is dropped for it (the newer holds
// every change) and hears the newer one's outcome.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "utils/massmsg/task_file.h"

namespace korvane::controller {

class TaskFileWriter {
public:
    // `failure` is empty when the file holds the queue. Called on the writer's thread.
    using Done = std::function<void(const std::string& failure)>;

    explicit TaskFileWriter(std::string path);
    // Writes what is waiting, then ends the thread.
    ~TaskFileWriter();
    TaskFileWriter(const TaskFileWriter&) = delete;
    TaskFileWriter& operator=(const TaskFileWriter&) = delete;

    void write(massmsg::SplitQueue queue, Done done);
    // Returns once every save handed over before the call is written (any thread).
    void flush();
    // Runs on the writer's thread before each write (tests hold a write with it).
    void set_before_write(std::function<void()> hook);

private:
    void run();

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<massmsg::SplitQueue> waiting_;
    std::vector<Done> waiting_done_;
    std::function<void()> before_write_;
    bool writing_ = false;
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace korvane::controller
