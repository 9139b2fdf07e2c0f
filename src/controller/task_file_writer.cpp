#include "controller/task_file_writer.h"

#include <exception>

#include "utils/formats/file_io.h"

namespace korvane::controller {

TaskFileWriter::TaskFileWriter(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}

TaskFileWriter::~TaskFileWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TaskFileWriter::write(massmsg::SplitQueue queue, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = std::move(queue);
        if (done) waiting_done_.push_back(std::move(done));
    }
    changed_.notify_all();
}

void TaskFileWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !writing_; });
}

void TaskFileWriter::set_before_write(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    before_write_ = std::move(hook);
}

void TaskFileWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || closing_; });
        if (!waiting_) return;  // closing with nothing left to write
        massmsg::SplitQueue queue = std::move(*waiting_);
        waiting_.reset();
        std::vector<Done> done = std::move(waiting_done_);
        waiting_done_.clear();
        const std::function<void()> hook = before_write_;
        writing_ = true;
        lock.unlock();
        if (hook) hook();
        std::string failure;
        try {
            formats::write_file_atomically(path_, massmsg::render_split_queue(queue));
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = "unknown failure";
        }
        for (const Done& d : done) d(failure);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace korvane::controller
