#pragma once
// The door between a JACK client's periods and the object they serve.
//
// A client of ours whose server is taken as gone is dropped unclosed and never deactivated (see
// jack_client.h). Yet its periods may go on: the server may only have dropped another client of
// ours (one it timed out, say), which libjack, and we with it, take for the end of them all, and
// libjack stops the clients' threads only when its next open frees them. So a period never
// reaches its object directly: it passes this door, and the object shuts the door before it goes.
// A door whose client was dropped unclosed is kept for good with the client (keepUnclosed).

#include <mutex>

namespace platform {

class PeriodDoor {
  public:
    // On JACK's thread, at a period's start: a lock that holds the door open for the period, or
    // no lock when the door is shut or being shut (the period then leaves the object alone). It
    // never waits: a period that waits makes the server drop or repeat a period for everyone.
    std::unique_lock<std::mutex> enter() {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (lock.owns_lock() && shut_) lock.unlock();
        return lock;
    }

    // Waits for a period under way to end; no later period passes.
    void shut() {
        std::lock_guard lock(mutex_);
        shut_ = true;
    }

  private:
    std::mutex mutex_;
    bool shut_ = false;
};

}  // namespace platform
