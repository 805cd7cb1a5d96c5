/*
 * Opens one JACK MIDI input per chosen source and hands its short messages to a sink. A JackInPort
 * owns its own client and one input port, whose process callback reaches the port only through a
 * Periods object guarded by a door. Each period, pass packs every accepted event into a 32-bit
 * word and calls the sink on JACK's thread. The destructor shuts the door first, then deactivates,
 * or keeps Periods alive when the server went. JackMidiInBackend lists other clients' MIDI outputs
 * through a shared listing client and opens one by its index in that list.
 */
#include "platform/backends/jack_input.h"

#include "platform/backends/jack_client.h"
#include "platform/backends/jack_client_name.h"
#include "platform/backends/jack_output.h"
#include "platform/backends/period_door.h"
#include "platform/backends/uncancelled.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cerrno>
#include <cstdint>

namespace platform {

namespace {

constexpr const char* kPortName = "Quintora2 In";

// Status bytes the program never takes from its input.
bool ignored(std::uint8_t status) {
    return status == 0xF0 || status == 0xF1 || status == 0xF8 || status == 0xFE;
}

class JackInPort final : public MidiInPort {
  public:
    explicit JackInPort(MidiInSink* sink) : sink_(sink) {}
    ~JackInPort() override {
        // No period reads the port or hands on a key once this returns: the door is shut, and a
        // client that is dropped unclosed keeps it (see period_door.h).
        periods_->door.shut();
        if (client_) {
            const bool dropped = client_->serverGone();
            if (active_ && !dropped) jack_deactivate(client_->get());
            // The callback's argument is this Periods object, and a dropped client may still run
            // periods, so it must outlive the port: released into keepUnclosed rather than freed.
            if (dropped) keepUnclosed(periods_.release());
            client_.reset();
        }
    }
    JackInPort(const JackInPort&) = delete;
    JackInPort& operator=(const JackInPort&) = delete;

    // On any failure the partly built client stays in client_; the destructor undoes it. EEXIST
    // counts as success, as the source is then already connected.
    bool connect(const std::string& source, MMRESULT& error) {
        client_ = JackClient::open(uniqueJackClientName("Quintora2"));
        if (!client_) {
            error = MMSYSERR_NODRIVER;
            return false;
        }
        jack_client_t* client = client_->get();
        port_ = jack_port_register(client, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!port_) {
            error = MMSYSERR_NOMEM;
            return false;
        }
        // The callback gets Periods rather than this, so it holds nothing but the door and the
        // owner pointer that the door guards.
        jack_set_process_callback(client, &JackInPort::process, periods_.get());
        if (jack_activate(client) != 0) {
            error = MMSYSERR_ERROR;
            return false;
        }
        active_ = true;
        const std::string ours = jack_port_name(port_);
        const int connected = jack_connect(client, source.c_str(), ours.c_str());
        if (connected != 0 && connected != EEXIST) {
            error = MMSYSERR_ALLOCATED;
            return false;
        }
        // A connection that stands only later still works from then on.
        awaitJackConnection(source, ours);
        return true;
    }

  private:
    // What a period reaches the port through.
    struct Periods {
        explicit Periods(JackInPort* owner) : owner(owner) {}
        PeriodDoor door;
        JackInPort* const owner;
    };

    // On JACK's thread, which libjack may cancel at any instruction.
    static int process(jack_nframes_t frames, void* arg) {
        auto* periods = static_cast<Periods*>(arg);
        return runUncancelled([frames, periods] {
            const auto open = periods->door.enter();
            // With the door shut, the period reads nothing and hands nothing on.
            return open ? periods->owner->pass(frames) : 0;
        });
    }
    int pass(jack_nframes_t frames) {
        void* buffer = jack_port_get_buffer(port_, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            // Events that cannot be read, empty ones, ones longer than three bytes and ignored
            // statuses are skipped.
            if (event.size == 0 || event.size > 3 || ignored(event.buffer[0])) continue;
            // Bytes are packed lowest first: 0x90, 60, 100 give 0x90 | 0x3C00 | 0x640000 =
            // 0x643C90.
            std::uint32_t packed = event.buffer[0];
            if (event.size > 1) packed |= std::uint32_t{event.buffer[1]} << 8;
            if (event.size > 2) packed |= std::uint32_t{event.buffer[2]} << 16;
            sink_->shortMessage(packed);
        }
        return 0;
    }

    MidiInSink* sink_;
    std::unique_ptr<Periods> periods_ = std::make_unique<Periods>(this);
    std::unique_ptr<JackClient> client_;
    jack_port_t* port_ = nullptr;
    bool active_ = false;
};

}  // namespace

std::unique_ptr<MidiInPort> openJackInput(const std::string& source, MidiInSink* sink, MMRESULT& error) {
    auto port = std::make_unique<JackInPort>(sink);
    // A failed connect destroys the port here, whose destructor undoes what was built.
    if (!port->connect(source, error)) return nullptr;
    return port;
}

JackMidiInBackend::JackMidiInBackend() = default;
JackMidiInBackend::~JackMidiInBackend() = default;

bool JackMidiInBackend::sources(std::vector<std::string>& out) {
    // A server that went away may have come back, or another taken its place.
    if (!probe_ || probe_->serverGone()) probe_ = jackServerWatch();
    if (!probe_) return false;
    // False asks for output ports: another client's outputs are our sources.
    out = foreignJackMidiPorts(probe_->get(), false);
    return true;
}

std::vector<std::string> JackMidiInBackend::portNames() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    sources(out);
    return out;
}

std::unique_ptr<MidiInPort> JackMidiInBackend::open(int device, MidiInSink* sink, MMRESULT& error) {
    std::vector<std::string> names;
    bool answers = false;
    {
        std::lock_guard lock(mutex_);
        // The list is taken under the lock, and the index refers to it as it stands now: device 2
        // is the third name listed.
        answers = sources(names);
    }
    if (!answers) {
        error = MMSYSERR_NODRIVER;
        return nullptr;
    }
    if (device < 0 || static_cast<std::size_t>(device) >= names.size()) {
        error = MMSYSERR_BADDEVICEID;
        return nullptr;
    }
    return openJackInput(names[static_cast<std::size_t>(device)], sink, error);
}

}  // namespace platform
