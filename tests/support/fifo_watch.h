// A FIFO that a test expects to be passed over without waiting: if someone
// is still blocked opening it for reading after the grace period, the watch
// opens it for writing once, which lets that reader go, and says so. A
// faulty reader then makes the test fail instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FifoWatch {
 public:
  explicit FifoWatch(std::string path, std::chrono::seconds grace = std::chrono::seconds(5))
      : path_(std::move(path)) {
    made_ = mkfifo(path_.c_str(), 0600) == 0;
    watcher_ = std::thread([this, grace] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_.wait_for(lock, grace, [this] { return finished_; })) return;
      // Succeeds only while a reader waits in open().
      int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        released_ = true;
        close(fd);
      }
    });
  }
  ~FifoWatch() {
    Finish();
    unlink(path_.c_str());
  }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  bool Made() const { return made_; }
  // Ends the watch; true when a reader had to be let go.
  bool Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    return released_;
  }

 private:
  std::string path_;
  bool made_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;  // guarded by mutex_
  std::atomic<bool> released_{false};
  std::thread watcher_;
};
