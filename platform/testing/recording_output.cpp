/*
 * Stands in for real MIDI output in tests: nothing is sent anywhere, and each open, close, reset
 * and message is appended to a shared OutputLog with the clock's time. The backend and every port
 * it opened share one Shared block, so an open port keeps it alive. That block holds the failure
 * switches, the loss counter and the listener under one mutex. Loss works by counting: a port
 * remembers the count when it opens, and loseServer raises the count, so only ports opened before
 * a loss see it.
 */
#include "platform/testing/recording_output.h"

namespace platform::testing {

void OutputLog::add(OutputEvent e) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(e));
}
std::vector<OutputEvent> OutputLog::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}
// A start at or past the end gives an empty list instead of failing; with three events, since(3)
// is empty.
std::vector<OutputEvent> OutputLog::since(std::size_t first) const {
    std::lock_guard lock(mutex_);
    if (first >= events_.size()) return {};
    return {events_.begin() + static_cast<std::ptrdiff_t>(first), events_.end()};
}
// Exclusive messages are recorded as Short events too, so they appear here with their F0 ... F7
// bytes.
std::vector<std::vector<std::uint8_t>> OutputLog::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& e : events_)
        if (e.kind == OutputEvent::Kind::Short) out.push_back(e.bytes);
    return out;
}
void OutputLog::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}
std::size_t OutputLog::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

// The clock's time since its epoch, in fractional milliseconds: 1.5 s gives 1500.0.
double RecordingOutput::Shared::now() {
    return std::chrono::duration<double, std::milli>(clock.now().time_since_epoch()).count();
}

// Logs Open when made and Close when destroyed, so the Close event appears when the owner of the
// port object deletes it. doClose keeps the default and always succeeds.
class RecordingOutput::Port final : public MidiOutPort {
  public:
    Port(std::shared_ptr<Shared> s, int device)
        : s_(std::move(s)), device_(device), born_(s_->losses.load()) {
        s_->log->add({OutputEvent::Kind::Open, device_, {}, s_->now()});
    }
    ~Port() override { s_->log->add({OutputEvent::Kind::Close, device_, {}, s_->now()}); }
    // With born_ 0, one loseServer makes losses 1 > 0, so the port is lost. A port opened after
    // that has born_ 1 and is not. The built-in synth (-1) is never lost.
    bool lost() const override { return device_ != MIDI_MAPPER && s_->losses.load() > born_; }

  protected:
    MMRESULT sendBytes(const std::uint8_t* bytes, std::size_t length) override {
        // Loss is checked before the failSends code, so a lost port answers MMSYSERR_NODRIVER even
        // while sends are set to fail. In both cases nothing is logged.
        if (lost()) return MMSYSERR_NODRIVER;
        {
            std::lock_guard lock(s_->mutex);
            if (s_->sendFailure != MMSYSERR_NOERROR) return s_->sendFailure;
        }
        // Logged outside the shared mutex; the log has a lock of its own.
        s_->log->add({OutputEvent::Kind::Short, device_, {bytes, bytes + length}, s_->now()});
        return MMSYSERR_NOERROR;
    }
    // Resets ignore failSends; only a loss refuses them.
    MMRESULT doReset() override {
        if (lost()) return MMSYSERR_NODRIVER;
        s_->log->add({OutputEvent::Kind::Reset, device_, {}, s_->now()});
        return MMSYSERR_NOERROR;
    }

  private:
    std::shared_ptr<Shared> s_;
    int device_;
    unsigned born_;  // the losses before the port opened
};

RecordingOutput::RecordingOutput(std::shared_ptr<OutputLog> log, Clock& clock, std::vector<std::string> ports)
    : shared_(std::make_shared<Shared>(std::move(log), clock)), ports_(std::move(ports)) {}

// A code other than MMSYSERR_NOERROR replaces any earlier one for that device.
void RecordingOutput::failOpen(int device, MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    if (code == MMSYSERR_NOERROR)
        shared_->openFailures.erase(device);
    else
        shared_->openFailures[device] = code;
}

void RecordingOutput::failSends(MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->sendFailure = code;
}

// The listener is copied under the lock and called after it is released. The listener may call
// back into the backend (setLossNotice, portNames), which takes the same mutex, which is not
// recursive.
void RecordingOutput::loseServer(bool tell) {
    std::function<void()> notice;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->losses.fetch_add(1);
        if (tell) notice = shared_->lossNotice;
    }
    if (notice) notice();
}

void RecordingOutput::setLossNotice(std::function<void()> notice) {
    std::lock_guard lock(shared_->mutex);
    shared_->lossNotice = std::move(notice);
}

// The list is the backend's, but the shared mutex guards it. Ports already open are unaffected;
// later opens check against the new count.
void RecordingOutput::setPorts(std::vector<std::string> ports) {
    std::lock_guard lock(shared_->mutex);
    ports_ = std::move(ports);
}

void RecordingOutput::failCaps(int device, MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    if (code == MMSYSERR_NOERROR)
        shared_->capsFailures.erase(device);
    else
        shared_->capsFailures[device] = code;
}

std::vector<std::string> RecordingOutput::portNames() {
    std::lock_guard lock(shared_->mutex);
    return ports_;
}

// The lock is released before the default lookup, because that lookup goes through portNames,
// which takes the same mutex.
MMRESULT RecordingOutput::portName(int device, std::string& name) {
    {
        std::lock_guard lock(shared_->mutex);
        auto it = shared_->capsFailures.find(device);
        if (it != shared_->capsFailures.end()) return it->second;
    }
    return MidiOutBackend::portName(device, name);
}

// A configured failure wins over the range check, so failOpen works even for an id outside the
// list.
std::unique_ptr<MidiOutPort> RecordingOutput::open(int device, MMRESULT& error) {
    std::size_t ports = 0;
    {
        std::lock_guard lock(shared_->mutex);
        auto it = shared_->openFailures.find(device);
        if (it != shared_->openFailures.end()) {
            error = it->second;
            return nullptr;
        }
        ports = ports_.size();
    }
    // With two ports, -1, 0 and 1 open; 2 and -2 give MMSYSERR_BADDEVICEID.
    if (device != MIDI_MAPPER && (device < 0 || static_cast<std::size_t>(device) >= ports)) {
        error = MMSYSERR_BADDEVICEID;
        return nullptr;
    }
    return std::make_unique<Port>(shared_, device);
}

}  // namespace platform::testing
