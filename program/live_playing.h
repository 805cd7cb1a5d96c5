#pragma once
// Live playing: the accompaniment and the keyboard's input, owned by the program for its whole
// run. Its own window on the message queue receives the keyboard's short messages (the input
// window of the MIDI devices), the engine's step messages (the transport's start hands it to the
// engine) and the part timers' expiries; it decodes each key, runs the accompaniment's tick at
// each step and ends a part's note when its timer runs out. Notes go out through the engine;
// what the pages show and the stops and starts only they carry out go to the listener. It is also
// the drums' listener: the accompaniment's flags follow the transport and every stop of the
// engine, and the pages' steps of a start and a stop go to the listener in their places.
//
// The four part timers are one-shot events of the platform's timer service: an expiry runs on
// the timer's thread and only posts to the window; the user-interface thread then ends the note,
// unless the part was disarmed or armed again meanwhile (the message carries the event's id).
// User-interface thread, but for that post.

#include <array>
#include <cstdint>

#include "common/engine_link.h"
#include "drums/playing.h"
#include "live/live_accompaniment.h"
#include "platform/dialogs.h"
#include "platform/timer.h"
#include "platform/window_queue.h"
#include "program/accompaniment_playing.h"
#include "program/live_listener.h"

namespace app {

// The window message of a part timer's expiry: WPARAM the part 0..3, LPARAM the timer event's id.
inline constexpr std::uint32_t WM_PARTTIMER = platform::WM_USER + 2;

class LivePlaying final : public platform::WindowProc, public drums::PlayingListener, private live::LiveHost {
  public:
    // drumChannel and waltzMode are read at every message and step (they belong to the engine
    // block and the drum state).
    LivePlaying(live::LiveState& state, const std::uint8_t& drumChannel, const std::uint8_t& waltzMode,
                common::EngineLink& engine, platform::DialogService& dialogs, LiveListener& listener);
    ~LivePlaying() override;
    LivePlaying(const LivePlaying&) = delete;
    LivePlaying& operator=(const LivePlaying&) = delete;

    // The window of the keyboard's messages and the engine's steps.
    HWND window() const { return window_; }
    // Takes no more messages, as the pages go at exit: its window goes (so a key still on the
    // queue is dropped and sounds nothing after the exit's last silence) and pending releases
    // with it. Done again by the destructor.
    void Release();
    // The chord follower, the part players, the held-chord voicing and the input decoder.
    live::LiveAccompaniment& accompaniment() { return live_; }

    // One packed short message from the keyboard.
    void HandleMidiInput(std::uint32_t packed);
    // The engine played `step`: the listener's lights, then the accompaniment's tick.
    void DrumStep(int step);
    // Part 0..3's release timer ran out (what its message runs): the part's note ends.
    void PartTimerFired(int part);
    // Whether part 0..3 has a release pending (its timer armed and not yet handled).
    bool PartTimerArmed(int part) const;

    void windowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // drums::PlayingListener
    void PlayStarting() override;
    void ResetBeatLights() override { listener_.ResetBeatLights(); }
    void PlayStarted() override { flags_.PlayStarted(); }
    void PlayStopping() override { flags_.PlayStopping(); }
    void EngineStopped() override;

  private:
    // live::LiveHost
    int ShortMidiMsg(int first, int data1, int data2) override;
    void StartPlaying() override { listener_.StartPlaying(); }
    void StopPlaying() override { listener_.StopPlaying(); }
    void Panic() override { listener_.Panic(); }
    void ShowBeat(bool blue) override { listener_.ShowBeat(blue); }
    void ErrorBox(const char* text) override;
    void ArmPartTimer(int part, std::int32_t ms) override;
    void DisarmPartTimer(int part) override;
    void ShowPlayedNote(int key, int pitchClass, int velocity, int channel) override {
        listener_.ShowPlayedNote(key, pitchClass, velocity, channel);
    }
    void ShowCurrentInstrument(int program) override { listener_.ShowCurrentInstrument(program); }

    // One part's timer: what its expiry posts, and the event armed now (0: none).
    struct PartTimer {
        LivePlaying* owner = nullptr;
        int part = 0;
        platform::TimerId armed = 0;
    };
    static void partTimerExpired(platform::TimerId id, void* user);
    void partTimerMessage(int part, platform::TimerId id);

    common::EngineLink& engine_;
    platform::DialogService& dialogs_;
    LiveListener& listener_;
    AccompanimentPlaying flags_;
    live::LiveAccompaniment live_;
    std::array<PartTimer, 4> timers_{};
    HWND window_ = nullptr;  // set once, at construction
    bool released_ = false;  // the window is gone
};

}  // namespace app
