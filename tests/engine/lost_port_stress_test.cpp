// Ports that lose their server while the step clock plays on the real timer thread and the
// user-interface thread opens, panics and sends (run under ThreadSanitizer by the test script):
// each dead port is let go by whichever thread meets it first, and the engine never holds two.

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "engine/engine.h"
#include "platform/services.h"
#include "platform/testing/recording_output.h"

namespace {

TEST(EngineStress, PortsLostWhileTheClockPlaysAreLetGoAndNeverTwoAreHeld) {
    platform::SystemClock clock;
    auto log = std::make_shared<platform::testing::OutputLog>();
    auto backend = std::make_unique<platform::testing::RecordingOutput>(log, clock);
    platform::testing::RecordingOutput* server = backend.get();
    platform::Services& services = platform::services();
    services.midiOut().setBackend(std::move(backend));
    std::atomic<int> heard{0};
    services.midiOut().setLossNotice([&] { ++heard; });
    {
        engine::Engine e(services);
        auto call = [&](std::uint8_t cmd, std::uint8_t step = 0, std::uint8_t drum = 0,
                        std::uint8_t cell = 0) {
            e.Params(0, 9, cell, 0, 0, 0, 250, 0, step, drum, cmd);  // device 0, the port that dies
        };
        call(engine::CmdClearGrid);
        for (int s = 1; s <= 32; ++s) call(0, static_cast<std::uint8_t>(s), 9, 100);
        call(engine::CmdStart);

        std::atomic<bool> done{false};
        std::thread killer([&] {
            std::mt19937 rng(11);
            for (int i = 0; i < 200 && !done; ++i) {
                server->loseServer(i % 2 == 0);  // told, or found by a send
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
            }
        });
        std::mt19937 rng(5);
        for (int round = 0; round < 400; ++round) {
            switch (rng() % 5) {
                case 0:
                    call(engine::CmdOpenOut);
                    break;
                case 1:
                    e.MidiPanic();
                    break;
                case 2:
                    call(engine::CmdCloseOut);
                    break;
                case 3:
                    call(engine::CmdStart);
                    break;
                default:
                    e.ShortMidiMsg(0x10, 60, 100);
                    break;
            }
            if (services.midiOut().openCount() > 1) {
                ADD_FAILURE() << "two ports held, round " << round;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
        }
        done = true;
        killer.join();
        call(engine::CmdStop);
        EXPECT_GT(heard.load(), 0);
    }
    EXPECT_EQ(services.midiOut().openCount(), 0u);
    services.midiOut().setLossNotice({});
    services.midiOut().setBackend(nullptr);
}

}  // namespace
