// Live playing without a page: keys from the input device through the live core's window to the
// output, the engine's steps to the position lights and the accompaniment's tick, the part
// timers on the platform's timer. Everything runs on the test platform; nothing here links Qt.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "drums/drum_pattern.h"
#include "drums/transport.h"
#include "engine/Plenwick.h"
#include "platform/services.h"
#include "platform/timer_thread.h"
#include "program/live_playing.h"
#include "tests/app/support/program_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;

// The pages' side as the program wires it, recorded: the chord follower's start and stop run the
// transport's, and every call notes how many messages the output had seen by then.
class RecordingListener final : public app::LiveListener {
  public:
    explicit RecordingListener(platform::testing::OutputLog& output) : output_(output) {}
    app::LivePlaying* live = nullptr;
    drums::Transport* transport = nullptr;
    Strings calls;
    std::vector<std::size_t> sentBefore;  // by call

    void StartPlaying() override {
        note("start");
        transport->Start(live->window());
    }
    void StopPlaying() override {
        note("stop");
        transport->Stop();
    }
    void Panic() override { note("panic"); }
    void ShowBeat(bool blue) override { note(blue ? "beat blue" : "beat yellow"); }
    void ShowPlayedNote(int key, int pitchClass, int velocity, int channel) override {
        note("key " + std::to_string(key) + " " + std::to_string(pitchClass) + " " +
             std::to_string(velocity) + " " + std::to_string(channel));
    }
    void ShowCurrentInstrument(int program) override { note("instrument " + std::to_string(program)); }
    void RestNoteButtons() override { note("rest buttons"); }
    void ResetBeatLights() override { note("rest lights"); }
    void ShowDrumStep(int step) override { note("step " + std::to_string(step)); }

  private:
    void note(std::string call) {
        calls.push_back(std::move(call));
        sentBefore.push_back(output_.messages().size());
    }
    platform::testing::OutputLog& output_;
};

class LivePlaying : public testsupport::ProgramFixture {
  protected:
    LivePlaying() {
        pages.live = &live;
        pages.transport = &transport;
        accompaniment::ResetOrchestraData(parts);
        for (auto& part : parts.PartSteps) part.fill({});  // the tests write the notes they play
        // As the program's start-up does: the input's messages go to live playing, then the
        // accompaniment page's creation opens the devices.
        devices.setInputWindow(live.window());
        devices.OpenMidiIn();
        devices.StartMidiIn();
        devices.OpenMidiOut();
        platform.output->clear();
    }
    ~LivePlaying() override { devices.CloseMidiIn(); }

    // One key from the keyboard, on the input's own thread, then the user-interface thread's turn.
    void key(int channel, int note, int velocity) {
        platform.inputBackend->inject(
            0, static_cast<std::uint32_t>((0x90 | channel) | (note << 8) | (velocity << 16)));
        platform::services().queue().dispatch();
    }
    std::vector<Bytes> sent() const { return platform.output->messages(); }
    // The messages sent on `channel` with `status` (0x90, 0xC0, ...).
    std::vector<Bytes> sentOn(int status, int channel) const {
        std::vector<Bytes> out;
        for (const Bytes& m : sent())
            if (m.size() == 3 && m[0] == (status | channel)) out.push_back(m);
        return out;
    }

    RecordingListener pages{*platform.output};
    app::LivePlaying live{state.live, state.Engine.DrumChannel, state.drums.WaltzMode, link, dialogs, pages};
    // Live playing is the drums' listener, as in the program.
    drums::DrumOps drumOps{state.drums, state.Engine, link, live};
    drums::Transport transport{state.drums, state.transport, state.Engine, link, devices, drumOps, live};
    accompaniment::PartData& parts = state.live.parts;
};

TEST_F(LivePlaying, AKeyOnTheThruChannelSoundsItsThruNoteAndIsShown) {
    platform.inputBackend->inject(0, 0x05C3);  // the keyboard chooses program 5 on the THRU channel
    platform::services().queue().dispatch();
    EXPECT_EQ(pages.calls, (Strings{"instrument 5"}));
    EXPECT_TRUE(sent().empty()) << "a program change is kept for the THRU keys, not sent";
    parts.ThruTranspose = 12;
    key(3, 60, 100);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC3, 5}, {0x93, 72, 100}}));
    key(3, 60, 0);
    EXPECT_EQ(sentOn(0x90, 3), (std::vector<Bytes>{{0x93, 72, 100}, {0x93, 72, 0}}));
    EXPECT_EQ(pages.calls, (Strings{"instrument 5", "key 60 0 100 3", "key 60 0 0 3"}));
    devices.StopMidiIn();
    key(3, 62, 100);
    EXPECT_EQ(sentOn(0x90, 3).size(), 2u) << "nothing while the input is stopped";
}

TEST_F(LivePlaying, AChordStartsPlayingAndEachStepMovesTheLightsThenPlaysTheParts) {
    parts.PartSteps[0][1] = {60, 90, 40};  // piano: C at step 1, released after 40 ms
    parts.PartSteps[3][2] = {48, 80, 0};   // bass: C at step 2, held until its next note
    key(0, 48, 100);
    key(0, 52, 100);
    EXPECT_EQ(link.engine.snapshot().running, 0u) << "two classes start nothing";
    pages.calls.clear();
    key(0, 43, 100);  // C, E, G below the split point
    ASSERT_EQ(link.engine.snapshot().running, 1u);
    EXPECT_EQ(pages.calls, (Strings{"key 43 7 100 0", "start", "rest buttons", "rest lights"}))
        << "the transport's start shows its steps on the pages";
    EXPECT_EQ(link.engine.snapshot().window, live.window()) << "the engine posts its steps to live playing";
    const int piano = parts.PartChannels[1] & 0x0F;
    const int bass = parts.PartChannels[4] & 0x0F;

    platform.output->clear();
    pages.calls.clear();
    pages.sentBefore.clear();
    ASSERT_TRUE(platform.timer.fireNext());  // step 1, played and posted on the timer's thread
    platform::services().queue().dispatch();
    ASSERT_EQ(pages.calls, (Strings{"step 1"}));
    const std::vector<Bytes> pianoNotes = sentOn(0x90, piano);
    ASSERT_FALSE(pianoNotes.empty());
    EXPECT_EQ(pianoNotes.back()[2], 90) << "the piano's note of step 1";
    const std::size_t drumsOnly = pages.sentBefore[0];
    EXPECT_LT(drumsOnly, sent().size()) << "the lights move before the tick plays the parts";
    EXPECT_TRUE(live.PartTimerArmed(0));
    EXPECT_FALSE(live.PartTimerArmed(3));

    // The piano's release falls before step 2: its note ends on the part timer alone.
    const int pianoNote = pianoNotes.back()[1];
    ASSERT_EQ(platform.timer.advanceMs(40), 1);
    EXPECT_TRUE(sentOn(0x90, piano).back()[2] != 0) << "the expiry only posts";
    platform::services().queue().dispatch();
    EXPECT_EQ(sentOn(0x90, piano).back(),
              (Bytes{static_cast<std::uint8_t>(0x90 | piano), static_cast<std::uint8_t>(pianoNote), 0}));
    EXPECT_FALSE(live.PartTimerArmed(0));

    platform.output->clear();
    while (pages.calls.back() != "step 2") {
        ASSERT_TRUE(platform.timer.fireNext());
        platform::services().queue().dispatch();
    }
    ASSERT_FALSE(sentOn(0x90, bass).empty());
    EXPECT_EQ(sentOn(0x90, bass).back()[2], 80) << "the bass's note of step 2";
    EXPECT_FALSE(live.PartTimerArmed(3)) << "a duration of 0 arms no release";
}

TEST_F(LivePlaying, EveryStopOfTheEngineEndsTheAccompanimentAndRunsThePanic) {
    key(0, 48, 100);
    key(0, 52, 100);
    key(0, 43, 100);
    ASSERT_EQ(state.live.chord.AccompanimentRunning, 1);
    pages.calls.clear();
    transport.Stop();
    EXPECT_EQ(pages.calls, (Strings{"panic", "panic", "panic"}))
        << "one for each of the engine's three stops";
    EXPECT_EQ(state.live.chord.AccompanimentRunning, 0);
    pages.calls.clear();
    key(0, 43, 0);
    key(0, 43, 100);
    EXPECT_EQ(pages.calls.back(), "rest lights") << "three chord keys start playing again";
}

TEST_F(LivePlaying, AReleaseAlreadyPostedWhenThePartPlaysAgainEndsNothing) {
    parts.PartSteps[0][1] = {60, 90, 10};
    state.live.chord.AccompanimentRunning = 1;
    live.DrumStep(1);
    ASSERT_TRUE(live.PartTimerArmed(0));
    ASSERT_EQ(platform.timer.advanceMs(10), 1);  // the expiry is on its way
    const int piano = parts.PartChannels[1] & 0x0F;
    parts.PartSteps[0][2] = {64, 70, 500};
    live.DrumStep(2);  // the part's next note, before the old expiry is handled
    const Bytes next = sentOn(0x90, piano).back();
    ASSERT_EQ(next[2], 70);
    platform::services().queue().dispatch();
    EXPECT_EQ(sentOn(0x90, piano).back(), next) << "the stale expiry ended the new note";
    EXPECT_TRUE(live.PartTimerArmed(0));
    platform.timer.advanceMs(500);
    platform::services().queue().dispatch();
    EXPECT_EQ(sentOn(0x90, piano).back(), (Bytes{next[0], next[1], 0}));
}

TEST_F(LivePlaying, StepsAndExpiriesForAGoneCoreAreDropped) {
    parts.PartSteps[0][1] = {60, 90, 10};
    state.live.chord.AccompanimentRunning = 1;
    HWND window = nullptr;
    {
        app::LivePlaying other{state.live, state.Engine.DrumChannel, state.drums.WaltzMode, link, dialogs,
                               pages};
        window = other.window();
        other.DrumStep(1);
        ASSERT_EQ(platform.timer.pending(), 1u);
    }
    EXPECT_EQ(platform.timer.pending(), 0u) << "its timers went with it";
    EXPECT_FALSE(platform::services().queue().post(window, WM_DRUMSTEP, 5, 0));
}

// At exit the pages go after the last silence sweep: a key still on the queue then, or a release
// still pending, must sound nothing that no later sweep would end.
TEST_F(LivePlaying, AfterReleaseAKeyStillOnTheQueueAndAPendingReleaseSoundNothing) {
    parts.PartSteps[0][1] = {60, 90, 10};
    state.live.chord.AccompanimentRunning = 1;
    live.DrumStep(1);
    ASSERT_TRUE(live.PartTimerArmed(0));
    platform.inputBackend->inject(0, 0x00643C93);  // a THRU key, queued before the pages go
    platform.output->clear();
    live.Release();
    EXPECT_EQ(platform.timer.pending(), 0u) << "the pending release went with the window";
    EXPECT_FALSE(live.PartTimerArmed(0));
    platform::services().queue().dispatch();
    EXPECT_TRUE(sent().empty()) << "the queued key sounded after the pages went";
    live.Release();  // and once more by the destructor: nothing twice
}

// On the real timer thread: expiries post from that thread while the user-interface thread arms,
// disarms and goes away; every release arrives, and a core that goes with expiries on their way
// leaves nothing behind (the sanitizer builds watch the memory).
TEST_F(LivePlaying, RealTimerExpiriesCrossToTheWindowAndStopWithTheCore) {
    platform::TimerThread thread;
    platform::services().overrideClock(nullptr);
    platform::services().overrideTimer(&thread);
    state.live.chord.AccompanimentRunning = 1;
    for (auto& part : parts.PartSteps) part[1] = {60, 90, 1};
    for (int round = 0; round < 200; ++round) {
        // On the heap: a stale expiry would read freed memory, which the sanitizers see.
        auto owned = std::make_unique<app::LivePlaying>(state.live, state.Engine.DrumChannel,
                                                        state.drums.WaltzMode, link, dialogs, pages);
        app::LivePlaying& core = *owned;
        core.DrumStep(1);
        if (round % 2 == 0) continue;  // gone with its four expiries pending or running
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((core.PartTimerArmed(0) || core.PartTimerArmed(1) || core.PartTimerArmed(2) ||
                core.PartTimerArmed(3)) &&
               std::chrono::steady_clock::now() < deadline)
            platform::services().queue().dispatch();
        for (int p = 0; p < 4; ++p)
            ASSERT_FALSE(core.PartTimerArmed(p)) << "round " << round << " part " << p;
    }
    platform::services().queue().dispatch();  // expiries of gone cores are dropped
    platform::services().overrideTimer(&platform.timer);
    platform::services().overrideClock(&platform.clock);
}

}  // namespace
