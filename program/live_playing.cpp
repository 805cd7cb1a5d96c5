#include "program/live_playing.h"

#include <chrono>

#include "engine/Plenwick.h"
#include "platform/services.h"

namespace app {

LivePlaying::LivePlaying(live::LiveState& state, const std::uint8_t& drumChannel,
                         const std::uint8_t& waltzMode, common::EngineLink& engine,
                         platform::DialogService& dialogs, LiveListener& listener)
    : engine_(engine),
      dialogs_(dialogs),
      listener_(listener),
      flags_(state),
      live_(state, *this, drumChannel, waltzMode) {
    for (int p = 0; p < 4; ++p) timers_[static_cast<std::size_t>(p)] = {this, p, 0};
    window_ = platform::services().queue().createWindow(this);
}

LivePlaying::~LivePlaying() {
    Release();
}

void LivePlaying::Release() {
    // No expiry runs or posts after this: its slot goes with the object.
    for (PartTimer& t : timers_) {
        if (t.armed != 0) platform::services().timer().killAndWait(t.armed);
        t.armed = 0;
    }
    // The handle stays as it is (the queue never gives it again): an expiry already running on
    // the timer's thread may still read it, and its post is dropped.
    if (!released_) platform::services().queue().destroyWindow(window_);
    released_ = true;
}

void LivePlaying::windowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
        case platform::MM_MIM_DATA:
            HandleMidiInput(static_cast<std::uint32_t>(lParam));
            break;
        case WM_DRUMSTEP:
            DrumStep(wParam > 0xFFFF ? 0xFFFF : static_cast<int>(wParam));
            break;
        case WM_PARTTIMER:
            if (wParam < timers_.size())
                partTimerMessage(static_cast<int>(wParam), static_cast<platform::TimerId>(lParam));
            break;
        default:
            break;  // the input's long messages and errors are not decoded
    }
}

void LivePlaying::HandleMidiInput(std::uint32_t packed) {
    live_.input.HandleMidiInput(packed);
}

void LivePlaying::DrumStep(int step) {
    listener_.ShowDrumStep(step);
    live_.follower.StepAccompaniment(step);
}

void LivePlaying::PlayStarting() {
    flags_.PlayStarting();
    listener_.RestNoteButtons();
}

void LivePlaying::EngineStopped() {
    flags_.EngineStopped();
    listener_.Panic();
}

bool LivePlaying::PartTimerArmed(int part) const {
    return part >= 0 && part < 4 && timers_[static_cast<std::size_t>(part)].armed != 0;
}

int LivePlaying::ShortMidiMsg(int first, int data1, int data2) {
    return engine_.ShortMidiMsg(first, data1, data2);
}

void LivePlaying::ErrorBox(const char* text) {
    dialogs_.beep(platform::BeepSound::Stop);
    dialogs_.messageBox(nullptr, text, "ERROR", platform::BoxButtons::Ok, platform::BoxIcon::Exclamation);
}

void LivePlaying::ArmPartTimer(int part, std::int32_t ms) {
    if (part < 0 || part >= 4) return;
    DisarmPartTimer(part);  // arming replaces a pending release
    platform::Services& services = platform::services();
    const platform::SteadyTime deadline = services.clock().now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    PartTimer& t = timers_[static_cast<std::size_t>(part)];
    t.armed = services.timer().setOneShot(deadline, &LivePlaying::partTimerExpired, &t);
}

void LivePlaying::DisarmPartTimer(int part) {
    if (part < 0 || part >= 4) return;
    PartTimer& t = timers_[static_cast<std::size_t>(part)];
    // An expiry already on its way carries the old id and is dropped at its message.
    if (t.armed != 0) platform::services().timer().kill(t.armed);
    t.armed = 0;
}

void LivePlaying::partTimerExpired(platform::TimerId id, void* user) {
    // The timer's thread: owner, part and window never change while an event can run.
    const auto* t = static_cast<const PartTimer*>(user);
    platform::services().queue().post(t->owner->window_, WM_PARTTIMER, static_cast<std::uintptr_t>(t->part),
                                      static_cast<std::intptr_t>(id));
}

void LivePlaying::partTimerMessage(int part, platform::TimerId id) {
    PartTimer& t = timers_[static_cast<std::size_t>(part)];
    if (id == 0 || t.armed != id) return;  // disarmed or armed again since it ran out
    PartTimerFired(part);
}

void LivePlaying::PartTimerFired(int part) {
    if (part < 0 || part >= 4) return;
    DisarmPartTimer(part);
    live_.players.PartTimerFired(part);
}

}  // namespace app
