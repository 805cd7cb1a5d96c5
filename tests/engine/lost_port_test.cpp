// A port whose server goes away under the engine: let go as soon as the engine sees it, never
// written to again, and made afresh by the next open of any kind once the server is back.

#include "engine_fixture.h"

#include <functional>
#include <string>

namespace enginetest {
namespace {

using Kind = OutputEvent::Kind;

// Whether anything but a close reached device 0 among `events`.
bool writtenTo(const std::vector<OutputEvent>& events) {
    for (const auto& ev : events)
        if (ev.device == 0 && ev.kind != Kind::Close) return true;
    return false;
}

std::size_t opensOf(const std::vector<OutputEvent>& events) {
    std::size_t n = 0;
    for (const auto& ev : events) n += ev.device == 0 && ev.kind == Kind::Open;
    return n;
}

class LostPort : public EngineTest {
  protected:
    LostPort() { block.MidiOutDevice = 0; }

    // The port the engine holds loses its server, which the engine hears of no other way than
    // through its own calls (the notice goes to the program).
    void loseServer() {
        tp.outputBackend->loseServer(false);
        lostAt = tp.output->size();
    }
    std::vector<OutputEvent> sinceLoss() const { return tp.output->since(lostAt); }

    std::size_t lostAt = 0;
};

// Each road by which the engine meets its port after the server went: the port is closed
// without a byte more, and the open the road makes (or the next one) is a port afresh.
TEST_F(LostPort, EveryRoadLetsGoOfTheDeadPortAndTheNextOpenMakesANewOne) {
    struct Road {
        const char* name;
        std::function<void()> meet;  // meets the dead port
        bool opensByItself;          // the road itself opens the device again
    };
    const Road roads[] = {
        {"a send", [this] { EXPECT_NE(e->ShortMidiMsg(0x10, 60, 100), 0); }, false},
        {"an open while open", [this] { call(engine::CmdOpenOut); }, true},
        {"the panic", [this] { e->MidiPanic(); }, true},
        {"the output test", [this] { e->MidiOutTest(); }, true},
        {"the clock's start", [this] { call(engine::CmdStart); }, true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        e = std::make_unique<engine::Engine>(platform::services());
        call(engine::CmdOpenOut);
        ASSERT_EQ(opensOf(events()), 1u);
        tp.output->clear();
        loseServer();

        road.meet();
        if (!road.opensByItself) {
            EXPECT_EQ(e->snapshot().outOpen, 0) << "the output counts as closed";
            EXPECT_FALSE(e->snapshot().portHeld);
            e->ShortMidiMsg(0x10, 62, 100);  // nothing to send it on
            call(engine::CmdOpenOut);
        }
        const auto after = sinceLoss();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front().kind, Kind::Close) << "the dead port goes first, unwritten";
        EXPECT_EQ(opensOf(after), 1u) << "one new port";
        EXPECT_LE(platform::services().midiOut().openCount(), 1u) << "never two ports";

        // The new port (opened again after the output test, which closes it) takes what is sent.
        call(engine::CmdOpenOut);
        tp.output->clear();
        e->ShortMidiMsg(0x10, 64, 100);
        EXPECT_EQ(messages(), (std::vector<Bytes>{{0x90, 64, 100}}));
        call(engine::CmdStop);
        call(engine::CmdCloseOut);
        tp.output->clear();
    }
}

// While the server is away the engine holds no port and writes nowhere; the clock runs on (the
// user's drums come back with the server at the next open).
TEST_F(LostPort, AStepOnADeadPortLetsGoAndTheClockRunsOn) {
    e->MessagePost(hwnd);
    setCell(1, 9, 100);
    setCell(2, 9, 100);
    call(engine::CmdStart);
    tp.output->clear();
    loseServer();
    tp.outputBackend->failOpen(0, platform::MMSYSERR_NODRIVER);  // the server is still away
    EXPECT_EQ(runSteps(2).size(), 2u);
    call(engine::CmdOpenOut);
    EXPECT_FALSE(writtenTo(sinceLoss()));
    EXPECT_EQ(e->snapshot().running, 1);
    EXPECT_EQ(e->snapshot().outOpen, 0);

    tp.outputBackend->failOpen(0, platform::MMSYSERR_NOERROR);  // back
    call(engine::CmdOpenOut);
    EXPECT_EQ(opensOf(sinceLoss()), 1u);
    EXPECT_EQ(e->snapshot().outOpen, 1);
}

}  // namespace
}  // namespace enginetest
