// The platform stand-ins: timer thread, window queue, input gating, message checks.

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/short_message.h"
#include "platform/testing/test_platform.h"
#include "platform/timer_thread.h"

namespace {

using namespace std::chrono_literals;

// Collects the tags of fired callbacks in the order they fired. Callbacks run on the timer thread
// while the test reads on its own, so every access goes through the mutex, and add wakes all
// waiters so they can recheck the count.
struct Fired {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> order;
    void add(int v) {
        std::lock_guard l(m);
        order.push_back(v);
        cv.notify_all();
    }
    // Returns false if fewer than n tags arrived within 60 seconds, so a stuck timer fails the
    // test instead of hanging it. The predicate also covers tags added before the wait began.
    bool waitFor(std::size_t n) {
        std::unique_lock l(m);
        return cv.wait_for(l, 60s, [&] { return order.size() >= n; });
    }
};

// Passed to the timer as its void pointer, so it must outlive the event it was armed with.
struct Tagged {
    Fired* fired;
    int tag;
};

// Casts back the pointer the event was armed with, which these tests always arm with a Tagged.
void onFire(platform::TimerId, void* p) {
    auto* t = static_cast<Tagged*>(p);
    t->fired->add(t->tag);
}

// A callback that holds the timer thread until it is let go: events armed meanwhile are all
// pending at once however slowly the arming thread runs.
struct Gate {
    // entered tells the test that the timer thread is inside the callback; go lets it return. Each
    // promise can be set once, so one Gate serves one hold.
    std::promise<void> entered, go;
    static void hold(platform::TimerId, void* p) {
        auto* g = static_cast<Gate*>(p);
        g->entered.set_value();
        g->go.get_future().wait();
    }
};

TEST(TimerThread, FiresInDeadlineOrderAndKilledEventsNever) {
    platform::TimerThread timer;
    Fired fired;
    Gate gate;
    Tagged a{&fired, 1}, b{&fired, 2}, c{&fired, 3}, last{&fired, 4};
    const auto now = std::chrono::steady_clock::now();
    // Armed at now so it fires at once and occupies the timer thread before any other event is
    // armed.
    timer.setOneShot(now, &Gate::hold, &gate);
    // Blocks until the timer thread is held, so none of the events below can fire before the kill
    // is checked.
    gate.entered.get_future().wait();
    // Armed out of deadline order (30 ms before 5 ms), so the expected order 1, 3, 4 shows that
    // firing follows deadlines and not arming order.
    timer.setOneShot(now + 30ms, &onFire, &c);
    const auto killed = timer.setOneShot(now + 10ms, &onFire, &b);
    timer.setOneShot(now + 5ms, &onFire, &a);
    timer.setOneShot(now + 40ms, &onFire, &last);  // after the killed one's deadline
    EXPECT_TRUE(timer.kill(killed));
    EXPECT_FALSE(timer.kill(killed)) << "a second kill finds nothing";
    gate.go.set_value();
    // The last event fires after the killed one's deadline: had that one stayed, it would be in.
    ASSERT_TRUE(fired.waitFor(3));
    // The timer thread writes order under this mutex.
    std::lock_guard l(fired.m);
    EXPECT_EQ(fired.order, (std::vector<int>{1, 3, 4}));
}

// A callback may arm the next event itself (the step clock does), and no event fires early.
struct Chain {
    // left counts the firings still to come; deadline is the deadline the pending event was armed
    // with, and lateness is measured against it.
    platform::TimerThread* timer;
    int left = 5;
    platform::SteadyTime deadline;
    std::vector<double> lateMs;
    std::mutex m;
    std::condition_variable cv;
    // Runs on the timer thread and holds m, because the test reads lateMs and left under the same
    // mutex.
    static void step(platform::TimerId, void* p) {
        auto* c = static_cast<Chain*>(p);
        std::lock_guard l(c->m);
        c->lateMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c->deadline)
                .count());
        // With left at 5, the first firing leaves 4 and arms another; the fifth leaves 0 and arms
        // none, giving exactly five lateness entries. Each new deadline is 10 ms after the
        // previous one, not after now.
        if (--c->left > 0) {
            c->deadline += 10ms;
            c->timer->setOneShot(c->deadline, &Chain::step, c);
        }
        c->cv.notify_all();
    }
};

TEST(TimerThread, CallbackMayArmTheNextEventAndNoneFiresEarly) {
    platform::TimerThread timer;
    Chain chain{&timer};
    {
        // Held while arming, so the first callback, which locks m, cannot read deadline before it
        // is written.
        std::lock_guard l(chain.m);
        chain.deadline = std::chrono::steady_clock::now() + 10ms;
        timer.setOneShot(chain.deadline, &Chain::step, &chain);
    }
    std::unique_lock l(chain.m);
    ASSERT_TRUE(chain.cv.wait_for(l, 60s, [&] { return chain.left == 0; }));
    ASSERT_EQ(chain.lateMs.size(), 5u);
    // A negative value would mean a callback ran before its deadline.
    for (double late : chain.lateMs) EXPECT_GE(late, 0.0);
}

// A callback that signals when it starts, waits to be let go when gated, then takes its time.
struct Slow {
    // finished and selfKill are atomic because the callback writes them on the timer thread while
    // the test reads them. A selfKill of -1 means the callback never tried to kill itself.
    platform::TimerThread* timer = nullptr;
    std::promise<void> started, go;
    std::atomic<bool> finished{false};
    std::atomic<int> selfKill{-1};  // what killAndWait of its own id returned inside the callback
    bool killItself = false;
    bool gated = false;
    // The 50 ms sleep after the gate makes a killAndWait that returned before the callback ended
    // see finished still false.
    static void run(platform::TimerId id, void* p) {
        auto* s = static_cast<Slow*>(p);
        s->started.set_value();
        if (s->gated) s->go.get_future().wait();
        if (s->killItself) s->selfKill = s->timer->killAndWait(id) ? 1 : 0;
        std::this_thread::sleep_for(50ms);
        s->finished = true;
    }
};

TEST(TimerThread, KillAndWaitReturnsOnlyAfterTheRunningCallbackOfThatId) {
    platform::TimerThread timer;
    Slow slow{&timer};
    slow.gated = true;  // it cannot finish before the first check, however late that runs
    Fired fired;
    Tagged other{&fired, 1};
    const auto now = std::chrono::steady_clock::now();
    const auto id = timer.setOneShot(now, &Slow::run, &slow);
    const auto later = timer.setOneShot(now + 10s, &onFire, &other);
    // Ensures the slow callback is running on the timer thread before either kill is tried.
    slow.started.get_future().wait();
    EXPECT_TRUE(timer.killAndWait(later)) << "a pending event is simply cancelled";
    EXPECT_FALSE(slow.finished) << "... without waiting for another id's callback";
    slow.go.set_value();  // still 50 ms to run: a wait that returned early finds it unfinished
    EXPECT_FALSE(timer.killAndWait(id)) << "it had already fired";
    EXPECT_TRUE(slow.finished) << "the running callback has returned";
    EXPECT_FALSE(timer.killAndWait(id)) << "an id that is done returns at once";
}

TEST(TimerThread, ACallbackMayKillAndWaitForItself) {
    // On the timer thread, waiting for its own callback would never end. A failure leaks the
    // stuck timer instead of hanging in its destructor.
    auto* timer = new platform::TimerThread;
    Slow slow{timer};
    slow.killItself = true;
    timer->setOneShot(std::chrono::steady_clock::now(), &Slow::run, &slow);
    slow.started.get_future().wait();
    // Polls with a bound instead of blocking, so a callback stuck waiting on itself shows up as a
    // failed assertion after 60 seconds.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!slow.finished && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(slow.finished) << "the callback is stuck in its own killAndWait";
    // 0 means killAndWait of its own id returned false, without waiting, while its callback was
    // still running.
    EXPECT_EQ(slow.selfKill, 0);
    delete timer;
}

// Records each message delivered to its window, in order. M's defaulted equality lets whole
// vectors be compared.
class Recorder : public platform::WindowProc {
  public:
    void windowMessage(std::uint32_t msg, std::uintptr_t w, std::intptr_t l) override {
        got.push_back({msg, w, l});
    }
    struct M {
        std::uint32_t msg;
        std::uintptr_t w;
        std::intptr_t l;
        bool operator==(const M&) const = default;
    };
    std::vector<M> got;
};

TEST(MessageQueue, DeliversInOrderAndDropsMessagesForGoneWindows) {
    platform::MessageQueue q;
    Recorder a, b;
    HWND ha = q.createWindow(&a), hb = q.createWindow(&b);
    EXPECT_TRUE(q.post(ha, 1025, 1, 0));
    EXPECT_TRUE(q.post(hb, 1025, 2, 0));
    EXPECT_TRUE(q.post(ha, 1025, 3, 0));
    q.destroyWindow(hb);  // its queued message is dropped at dispatch
    EXPECT_FALSE(q.post(hb, 1025, 4, 0)) << "posting to a gone window queues nothing";
    // Three messages were posted and the one for the destroyed window is dropped, so dispatch
    // reports two deliveries.
    EXPECT_EQ(q.dispatch(), 2u);
    EXPECT_EQ(a.got, (std::vector<Recorder::M>{{1025, 1, 0}, {1025, 3, 0}}));
    EXPECT_TRUE(b.got.empty());
    HWND hc = q.createWindow(&b);
    EXPECT_NE(hc, hb) << "handles are never reused";
}

// Of the four injections, one comes before start, one is for another device and one comes after
// stop. Only the injection on device 1 between start and stop should reach the window.
TEST(MidiInput, MessagesReachTheWindowOnlyWhileStarted) {
    platform::testing::TestPlatform tp;
    Recorder r;
    HWND w = tp.queue().createWindow(&r);
    auto& in = platform::services().midiIn();
    platform::HMIDIIN h = nullptr;
    ASSERT_EQ(in.open(&h, 1, w), 0u);
    tp.inputBackend->inject(1, 0x403C90);
    ASSERT_EQ(in.start(h), 0u);
    tp.inputBackend->inject(1, 0x403C90);
    tp.inputBackend->inject(0, 0x403E90);  // another device
    ASSERT_EQ(in.stop(h), 0u);
    tp.inputBackend->inject(1, 0x003C90);
    tp.queue().dispatch();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].msg, platform::MM_MIM_DATA);
    // The message carries the input handle as w and the packed message, unchanged, as l.
    EXPECT_EQ(r.got[0].w, reinterpret_cast<std::uintptr_t>(h));
    EXPECT_EQ(r.got[0].l, 0x403C90);

    // Makes the backend's next close fail with the given error, to check that the registry still
    // releases the port.
    tp.inputBackend->fail(platform::testing::InjectableInput::Op::Close, platform::MMSYSERR_ERROR);
    EXPECT_NE(in.close(h), 0u) << "a failed close is reported";
    EXPECT_EQ(tp.inputBackend->openPorts(), 0) << "... and the port is released all the same";
    EXPECT_EQ(in.start(h), platform::MMSYSERR_INVALHANDLE);
    EXPECT_EQ(in.open(&h, 7, w), platform::MMSYSERR_BADDEVICEID);
    tp.queue().destroyWindow(w);
}

TEST(MidiOutput, HandlesAreCheckedAndDevicesListed) {
    platform::testing::TestPlatform tp;
    auto& out = platform::services().midiOut();
    EXPECT_EQ(out.numDevs(), 2u);
    std::string name;
    // Here -1 asks for the synth's capabilities; the two listed devices are 0 and 1, which is why
    // device 2 is refused below.
    EXPECT_EQ(out.getDevCaps(-1, name), 0u);
    EXPECT_EQ(name, "Built-in Synth");
    EXPECT_EQ(out.getDevCaps(2, name), platform::MMSYSERR_BADDEVICEID);
    platform::HMIDIOUT h = nullptr;
    ASSERT_EQ(out.open(&h, 0), 0u);
    EXPECT_EQ(out.close(h), 0u);
    EXPECT_EQ(out.shortMsg(h, 0x403C90), platform::MMSYSERR_INVALHANDLE) << "a closed handle sends nothing";
    EXPECT_EQ(out.close(h), platform::MMSYSERR_INVALHANDLE);
}

// A port whose server went takes nothing more, and the one listener hears of it: at once when
// the backend says so, else at the first send or reset that meets the port, once for each port;
// the synth and ports opened after the loss are untouched.
TEST(MidiOutput, APortWhoseServerWentTakesNothingAndItsLossIsHeard) {
    // Runs the same checks twice: once with the backend announcing the loss, once leaving it to be
    // found by a send or reset.
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told ? "told by the backend" : "found by the sends");
        platform::testing::TestPlatform tp;
        auto& out = platform::services().midiOut();
        std::atomic<int> heard{0};
        out.setLossNotice([&] { ++heard; });
        platform::HMIDIOUT port = nullptr, other = nullptr, synth = nullptr;
        ASSERT_EQ(out.open(&port, 0), 0u);
        ASSERT_EQ(out.open(&other, 1), 0u);
        ASSERT_EQ(out.open(&synth, platform::MIDI_MAPPER), 0u);
        // Kept so the test can check that nothing sent to the lost ports reached the output.
        const std::size_t before = tp.output->size();

        tp.outputBackend->loseServer(told);
        EXPECT_EQ(heard.load(), told ? 1 : 0);
        EXPECT_EQ(out.shortMsg(port, 0x403C90), platform::MMSYSERR_NODRIVER);
        EXPECT_EQ(out.reset(port), platform::MMSYSERR_NODRIVER);
        EXPECT_EQ(out.reset(other), platform::MMSYSERR_NODRIVER);
        // Worked count: when told, the announcement gives 1, and the port and other each add 1
        // when first met, giving 3. Otherwise only those two finds count, giving 2. The reset of
        // port after its failed send adds nothing.
        EXPECT_EQ(heard.load(), told ? 3 : 2) << "once for each port found lost";
        EXPECT_TRUE(out.lost(port));
        EXPECT_EQ(tp.output->size(), before) << "nothing reached the lost ports";

        EXPECT_FALSE(out.lost(synth));
        EXPECT_EQ(out.shortMsg(synth, 0x403C90), 0u);
        platform::HMIDIOUT fresh = nullptr;
        ASSERT_EQ(out.open(&fresh, 0), 0u);
        EXPECT_FALSE(out.lost(fresh));
        EXPECT_EQ(out.shortMsg(fresh, 0x403C90), 0u);
        for (auto h : {port, other, synth, fresh}) out.close(h);
        // Cleared before heard goes out of scope, since the notice captures heard by reference.
        out.setLossNotice({});
    }
}

TEST(MessageQueue, EveryPostMakesTheWakeupDescriptorReadable) {
    platform::MessageQueue q;
    Recorder r;
    HWND h = q.createWindow(&r);
    auto readable = [&] {
        // A timeout of 0 only checks readability without waiting.
        pollfd p{q.wakeupFd(), POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    };
    EXPECT_FALSE(readable());
    q.post(h, 1025, 1, 0);
    q.post(h, 1025, 2, 0);
    EXPECT_TRUE(readable());
    q.clearWakeup();
    EXPECT_FALSE(readable()) << "one clear covers every post before it";
    EXPECT_EQ(q.dispatch(), 2u);
    q.post(h, 1025, 3, 0);
    // After a clear, a new post makes the descriptor readable again.
    EXPECT_TRUE(readable());
}

// Ports of which device 0 blocks in its send until released.
class GateBackend final : public platform::MidiOutBackend {
  public:
    // entered is set once the slow send is blocking, and released lets it finish. sending is true
    // while it is blocked, and destroyedWhileSending records a port destroyed meanwhile. sent is
    // atomic because sends run on several threads.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool entered = false, released = false, sending = false, destroyedWhileSending = false;
        std::atomic<int> sent{0};
    };
    // The Gate is shared, so the test and every port see the same state after the backend is moved
    // into the registry.
    explicit GateBackend(std::shared_ptr<Gate> g) : gate_(std::move(g)) {}
    std::string synthName() override { return "synth"; }
    std::vector<std::string> portNames() override { return {"slow", "fast"}; }
    std::unique_ptr<platform::MidiOutPort> open(int device, platform::MMRESULT&) override {
        return std::make_unique<Port>(gate_, device);
    }

  private:
    class Port final : public platform::MidiOutPort {
      public:
        Port(std::shared_ptr<Gate> g, int device) : gate_(std::move(g)), device_(device) {}
        ~Port() override {
            std::lock_guard l(gate_->m);
            if (device_ == 0 && gate_->sending) gate_->destroyedWhileSending = true;
        }

      protected:
        // Only device 0 blocks. It marks itself sending, wakes the test, and waits under the lock
        // until released. Device 1 counts its send and returns at once.
        platform::MMRESULT sendBytes(const std::uint8_t*, std::size_t) override {
            if (device_ == 0) {
                std::unique_lock l(gate_->m);
                gate_->entered = gate_->sending = true;
                gate_->cv.notify_all();
                gate_->cv.wait(l, [&] { return gate_->released; });
                gate_->sending = false;
            }
            ++gate_->sent;
            return platform::MMSYSERR_NOERROR;
        }
        platform::MMRESULT doReset() override { return platform::MMSYSERR_NOERROR; }

      private:
        std::shared_ptr<Gate> gate_;
        int device_;
    };
    std::shared_ptr<Gate> gate_;
};

TEST(MidiOutput, ASlowSendHoldsUpNeitherOtherPortsNorTheRegistry) {
    auto gate = std::make_shared<GateBackend::Gate>();
    platform::MidiOutRegistry out(std::make_unique<GateBackend>(gate));
    platform::HMIDIOUT slow = nullptr, fast = nullptr;
    ASSERT_EQ(out.open(&slow, 0), 0u);
    ASSERT_EQ(out.open(&fast, 1), 0u);
    // On its own thread because this send blocks until the test releases the gate.
    std::thread stuck([&] { out.shortMsg(slow, 0x403C90); });
    {
        // Waits until the slow send is inside the backend, so the operations below run while it is
        // blocked.
        std::unique_lock l(gate->m);
        gate->cv.wait(l, [&] { return gate->entered; });
    }
    // Meanwhile, on another thread: a send on the other port, an open, a close, a listing.
    auto others = std::async(std::launch::async, [&] {
        platform::HMIDIOUT h = nullptr;
        const bool ok = out.shortMsg(fast, 0x403C90) == 0 && out.open(&h, 1) == 0 && out.close(h) == 0 &&
                        out.numDevs() == 2;
        return ok;
    });
    // The release happens only after this wait, so if the other port or the registry were
    // serialised behind the slow send, this would time out.
    const bool othersDone = others.wait_for(60s) == std::future_status::ready;
    // A close of the slow port waits for its send instead of freeing the port under it.
    std::thread closer([&] { EXPECT_EQ(out.close(slow), 0u); });
    // Gives closer time to reach close while the send is still blocked. A close that freed the
    // port under the send would then set destroyedWhileSending.
    std::this_thread::sleep_for(50ms);
    {
        std::lock_guard l(gate->m);
        gate->released = true;
    }
    gate->cv.notify_all();
    stuck.join();
    closer.join();
    EXPECT_TRUE(othersDone) << "the other port and the registry waited for the slow port";
    EXPECT_TRUE(others.get());
    EXPECT_FALSE(gate->destroyedWhileSending);
    // Two sends reach the backend: the slow one and the one on the fast port.
    EXPECT_EQ(gate->sent, 2);
    EXPECT_EQ(out.shortMsg(slow, 0x403C90), platform::MMSYSERR_INVALHANDLE);
}

// Each case pairs a packed message with the length decodeShortMessage should report; a length of 0
// means it should return nothing.
TEST(ShortMessage, StatusDataLengthsAndRefusals) {
    struct Case {
        std::uint32_t packed;
        std::size_t length;  // 0 = refused
    } cases[] = {
        {0x7F3C90, 3},
        {0x0030C5, 2},
        {0x00FFD0, 0},
        {0x2000E0, 3},
        {0x0000F8, 1},
        {0x000AF3, 2},
        {0x00F4, 0},
        {0x00F5, 0},
        {0x00F9, 0},
        {0x00FD, 0},
        {0x00F0, 0},
        {0x00F7, 0},
        {0x7B39, 0},
        {0x79, 0},
        {0x80FF, 1},
        {0x003C80, 3},
        {0xFFFFFF00 | 0xFE, 1},
    };
    for (auto c : cases) {
        auto m = platform::decodeShortMessage(c.packed);
        // A refusal is folded into length 0, and the failing value is printed in hex.
        EXPECT_EQ(m ? m->length : 0u, c.length) << std::hex << c.packed;
    }
}

}  // namespace
