/*
 * Checks MIDI messages and routes them by handle to ports that a swappable backend opens.
 * MidiOutPort refuses malformed short and SysEx messages before its backend's sendBytes sees them.
 * MidiOutRegistry maps handles to shared entries, each with its own mutex, so sends on one port go
 * one at a time while other ports run. The table lock guards only the map, and the backend lock
 * guards backend use, opening and swapping; where both are held, the backend lock is taken first.
 * Once a port is found lost, each later reset or send on it returns MMSYSERR_NODRIVER.
 */
#include "platform/midi_out.h"

#include "platform/short_message.h"

namespace platform {

MMRESULT MidiOutPort::shortMsg(std::uint32_t packed) {
    // decodeShortMessage yields nothing for a packed value it does not accept, and sendBytes then
    // never runs.
    auto m = decodeShortMessage(packed);
    if (!m) return MMSYSERR_INVALPARAM;
    return sendBytes(m->bytes, m->length);
}

MMRESULT MidiOutPort::longMsg(const std::uint8_t* data, std::size_t length) {
    // Only a whole SysEx passes: at least F0 F7, with every byte between them a data byte below
    // 0x80. For example, F0 7E 80 F7 is refused at the 0x80.
    if (data == nullptr || length < 2 || data[0] != 0xF0 || data[length - 1] != 0xF7)
        return MMSYSERR_INVALPARAM;
    for (std::size_t i = 1; i + 1 < length; ++i)
        if (data[i] >= 0x80) return MMSYSERR_INVALPARAM;
    return sendBytes(data, length);
}

MMRESULT MidiOutBackend::portName(int device, std::string& name) {
    // Device MIDI_MAPPER is the synth and is not part of portNames(); any other device indexes
    // that list.
    if (device == MIDI_MAPPER) {
        name = synthName();
        return MMSYSERR_NOERROR;
    }
    auto names = portNames();
    if (device < 0 || static_cast<std::size_t>(device) >= names.size()) return MMSYSERR_BADDEVICEID;
    name = names[static_cast<std::size_t>(device)];
    return MMSYSERR_NOERROR;
}

MidiOutRegistry::MidiOutRegistry(std::unique_ptr<MidiOutBackend> backend) : backend_(std::move(backend)) {
    // The notice captures this, so the destructor and setBackend clear it on each backend they let
    // go.
    if (backend_) backend_->setLossNotice([this] { noticeLoss(); });
}

MidiOutRegistry::~MidiOutRegistry() {
    std::lock_guard lock(backendMutex_);
    closeAll();
    if (backend_) backend_->setLossNotice({});
}

void MidiOutRegistry::setBackend(std::unique_ptr<MidiOutBackend> backend) {
    std::lock_guard lock(backendMutex_);
    closeAll();  // the ports go before the backend that made them
    if (backend_) backend_->setLossNotice({});
    backend_ = std::move(backend);
    if (backend_) backend_->setLossNotice([this] { noticeLoss(); });
}

void MidiOutRegistry::setLossNotice(std::function<void()> notice) {
    std::lock_guard lock(noticeMutex_);
    lossNotice_ = std::move(notice);
}

void MidiOutRegistry::noticeLoss() {
    std::lock_guard lock(noticeMutex_);
    if (lossNotice_) lossNotice_();
}

bool MidiOutRegistry::lostNow(Entry& entry) {
    if (!entry.port || !entry.port->lost()) return false;
    // lossSaid limits noticeLoss to one call per entry, however many later calls find the port
    // lost.
    if (!entry.lossSaid) {
        entry.lossSaid = true;
        noticeLoss();
    }
    return true;
}

bool MidiOutRegistry::lost(HMIDIOUT handle) {
    auto entry = find(handle);
    if (!entry) return false;
    std::lock_guard lock(entry->mutex);
    return lostNow(*entry);
}

MMRESULT MidiOutRegistry::closeEntry(Entry& entry) {
    std::unique_ptr<MidiOutPort> port;
    {
        // Waits for a send under way on this port; later sends find it closed.
        std::lock_guard lock(entry.mutex);
        port.swap(entry.port);
    }
    // Outside the lock: a later send finds the port closed at once instead of waiting for the
    // drain.
    return port ? port->close() : MMSYSERR_INVALHANDLE;
}

void MidiOutRegistry::closeAll() {
    std::unordered_map<HMIDIOUT, std::shared_ptr<Entry>> open;
    {
        std::lock_guard lock(tableMutex_);
        // Swapping the map out empties it under the table lock. Closes, which may wait for a
        // drain, then run without that lock, and lookups already find no handle.
        open.swap(open_);
    }
    for (auto& [handle, entry] : open) closeEntry(*entry);
}

std::shared_ptr<MidiOutRegistry::Entry> MidiOutRegistry::find(HMIDIOUT handle) {
    std::lock_guard lock(tableMutex_);
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second;
}

unsigned MidiOutRegistry::numDevs() {
    std::lock_guard lock(backendMutex_);
    return backend_ ? static_cast<unsigned>(backend_->portNames().size()) : 0;
}

MMRESULT MidiOutRegistry::getDevCaps(int device, std::string& name) {
    std::lock_guard lock(backendMutex_);
    if (!backend_) return MMSYSERR_NODRIVER;
    return backend_->portName(device, name);
}

MMRESULT MidiOutRegistry::open(HMIDIOUT* handle, int device) {
    if (!handle) return MMSYSERR_INVALPARAM;
    auto entry = std::make_shared<Entry>();
    std::lock_guard backendLock(backendMutex_);
    if (!backend_) return MMSYSERR_NODRIVER;
    MMRESULT error = MMSYSERR_NOERROR;
    entry->port = backend_->open(device, error);
    // A backend that fails without naming an error still gives a failure, MMSYSERR_ERROR.
    if (!entry->port) return error == MMSYSERR_NOERROR ? MMSYSERR_ERROR : error;
    std::lock_guard lock(tableMutex_);
    // Handles are counter values stepped by 0x10, not addresses; each open takes the next value.
    auto h = reinterpret_cast<HMIDIOUT>(nextHandle_);
    nextHandle_ += 0x10;
    open_.emplace(h, std::move(entry));
    *handle = h;
    return MMSYSERR_NOERROR;
}

MMRESULT MidiOutRegistry::close(HMIDIOUT handle) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(tableMutex_);
        auto it = open_.find(handle);
        if (it == open_.end()) return MMSYSERR_INVALHANDLE;
        // The entry leaves the table before its close, so a second close of the same handle
        // returns MMSYSERR_INVALHANDLE at once.
        entry = std::move(it->second);
        open_.erase(it);
    }
    return closeEntry(*entry);
}

MMRESULT MidiOutRegistry::reset(HMIDIOUT handle) {
    auto entry = find(handle);
    if (!entry) return MMSYSERR_INVALHANDLE;
    std::lock_guard lock(entry->mutex);
    // The port can be empty when a close took it after find returned this entry.
    if (!entry->port) return MMSYSERR_INVALHANDLE;
    if (lostNow(*entry)) return MMSYSERR_NODRIVER;
    return entry->port->reset();
}

MMRESULT MidiOutRegistry::shortMsg(HMIDIOUT handle, std::uint32_t packed) {
    auto entry = find(handle);
    if (!entry) return MMSYSERR_INVALHANDLE;
    std::lock_guard lock(entry->mutex);
    if (!entry->port) return MMSYSERR_INVALHANDLE;
    if (lostNow(*entry)) return MMSYSERR_NODRIVER;
    return entry->port->shortMsg(packed);
}

MMRESULT MidiOutRegistry::longMsg(HMIDIOUT handle, const std::uint8_t* data, std::size_t length) {
    auto entry = find(handle);
    if (!entry) return MMSYSERR_INVALHANDLE;
    std::lock_guard lock(entry->mutex);
    if (!entry->port) return MMSYSERR_INVALHANDLE;
    if (lostNow(*entry)) return MMSYSERR_NODRIVER;
    return entry->port->longMsg(data, length);
}

std::size_t MidiOutRegistry::openCount() {
    std::lock_guard lock(tableMutex_);
    return open_.size();
}

}  // namespace platform
