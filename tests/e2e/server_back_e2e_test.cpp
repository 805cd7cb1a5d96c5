// The real program on a private JACK server that is killed while nothing plays and started again:
// the program says once that its output port is gone, and once MIDI IN and MIDI OUT are chosen
// again on the setup page, THRU keys, a chord's drums and parts, and PANIC reach the port of the
// server that came back.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/jack_input.h"
#include "platform/backends/system_output.h"
#include "tests/e2e/program_rig.h"

namespace {

using e2e::Bytes;
using e2e::Received;
using e2e::waitUntil;
using namespace std::chrono_literals;

// The index of `message` in `got` from `from` on, or -1.
long find(const Received& got, const Bytes& message, std::size_t from) {
    for (std::size_t i = from; i < got.size(); ++i)
        if (got[i].bytes == message) return static_cast<long>(i);
    return -1;
}

class ServerBack : public e2e::ProgramOnJack {
  protected:
    // Runs `action`, answering with OK every box that comes up on the way (their texts are kept
    // in `boxes`); whether the action was done.
    bool actThroughBoxes(const std::string& action) {
        program->writeLine(action);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto line = program->readLine(1s);
            if (!line) {
                program->writeLine("answer Ok");  // the action waits, on a box perhaps
                continue;
            }
            if (*line == "done " + action) return true;
            keepBox(*line);
        }
        return false;
    }

    // Waits for a box and answers it with OK; false when none came in time.
    bool answerBox() {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            program->writeLine("answer Ok");
            for (;;) {
                const auto line = program->readLine(30s);
                if (!line) return false;
                if (*line == "done answer Ok") return true;
                if (*line == "missing answer Ok") break;  // not up yet: asked again
                keepBox(*line);
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void keepBox(const std::string& line) {
        if (line.rfind("box ", 0) == 0) boxes.push_back(line.substr(4));
    }

    std::size_t goneBoxes() const {
        std::size_t n = 0;
        for (const auto& b : boxes) n += b.find("is not there any more") != std::string::npos;
        return n;
    }

    // Plays `key` on the client until the program sends `expected` back (the input's connection
    // stands a period after the input opens); whether it came.
    bool comesBack(testsupport::JackMidiClient& client, const Bytes& key, const Bytes& expected) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::size_t from = client.received().size();
            client.send(key);
            if (waitUntil(client, 3s, [&](const Received& got) { return find(got, expected, from) >= 0; }))
                return true;
        }
        return false;
    }

    std::vector<std::string> boxes;
};

TEST_F(ServerBack, AfterTheServerWentWhileNothingPlayedThePortsChosenAgainPlayOnTheServerThatCameBack) {
    // The built-in synth that takes the gone port's place plays no audio here. Its JACK client
    // joins the server that came back at once, and with it there, the client this test opens
    // again on that server (from a process whose clients the killed server had) stalled the
    // server's whole graph for its 20 s limit in about 1 run of 3 on a machine that stalls: the
    // server then refuses every new client and this process loses its own. What is checked here
    // is MIDI into the ports chosen again, which the synth's audio has no part in.
    startProgram({{"QUINTORA_AUDIO", "none"}});
    // A kick on step 1 of a one-bar loop and a piano C on step 1, at 48 ms a step.
    ASSERT_TRUE(act("click DRUMTAB"));
    ASSERT_TRUE(act("slide TempoBar 150"));
    ASSERT_TRUE(act("slide NumBars1 100"));
    ASSERT_TRUE(act("click DrumPanel1"));
    ASSERT_TRUE(act("click ComboButton"));
    ASSERT_TRUE(act("slide DurationBar1 98") && act("click CBtn"));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(act("click KeyRangeDown"));
    for (int r = 1; r < 4; ++r) ASSERT_TRUE(act("click KeyRangeUp"));
    ASSERT_TRUE(act("click Inst1Button1"));
    ASSERT_TRUE(act("click MainButton"));  // back to the setup page; nothing plays
    ASSERT_TRUE(comesBack(rig, {0x93, 67, 100}, {0x93, 67, 100})) << "a THRU key before the server goes";
    rig.send({0x93, 67, 0});

    ASSERT_TRUE(server.crash()) << server.failure();
    for (int i = 0; i < 3 && goneBoxes() == 0; ++i)
        ASSERT_TRUE(answerBox()) << "a box says the output port is gone; " << program->threadStacks();
    EXPECT_EQ(goneBoxes(), 1u) << (boxes.empty() ? "no box" : boxes.back());

    // The same server again, with a client of a name the program has not seen: the configured
    // device numbers, the first port of each kind, name its ports.
    ASSERT_TRUE(server.restart()) << server.failure();
    std::optional<testsupport::JackMidiClient> again;
    again.emplace("rig-again");
    ASSERT_TRUE(again->ok()) << again->failure();
    int outDevice = -1, inDevice = -1;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while ((outDevice < 0 || inDevice < 0) && std::chrono::steady_clock::now() < deadline) {
        platform::SystemMidiOutBackend outputs(platform::MidiApi::Jack);
        platform::JackMidiInBackend inputs;
        outDevice = e2e::indexOf(outputs.portNames(), again->inputPortName());
        inDevice = e2e::indexOf(inputs.portNames(), again->outputPortName());
        if (outDevice < 0 || inDevice < 0) std::this_thread::sleep_for(100ms);
    }
    ASSERT_GE(outDevice, 0);
    ASSERT_GE(inDevice, 0);

    // On the setup page: MIDI IN, its port, OK; MIDI OUT, its port (after the synth), OK.
    ASSERT_TRUE(actThroughBoxes("click MidiInBtn"));
    ASSERT_TRUE(actThroughBoxes("choose MidiInBox " + std::to_string(inDevice)));
    ASSERT_TRUE(actThroughBoxes("click OKInBtn"));
    ASSERT_TRUE(actThroughBoxes("click MidiOutBtn"));
    ASSERT_TRUE(actThroughBoxes("choose MidiOutBox " + std::to_string(outDevice + 1)));
    ASSERT_TRUE(actThroughBoxes("click OKOutBtn"));

    EXPECT_TRUE(comesBack(*again, {0x93, 67, 100}, {0x93, 67, 100}))
        << "a THRU key on the server that came back; " << e2e::describe(again->received());
    again->send({0x93, 67, 0});

    // C E G below the split point: playing starts by itself, the kick and the piano's C.
    const std::size_t before = again->received().size();
    for (int k : {48, 52, 43}) again->send({0x90, static_cast<std::uint8_t>(k), 100});
    EXPECT_TRUE(waitUntil(*again, 20s,
                          [&](const Received& got) {
                              return find(got, {0x99, 36, 96}, before) >= 0 &&
                                     e2e::countNoteOns(Received(got.begin() + before, got.end()), 0, 60) >= 1;
                          }))
        << "the chord's drums and part; " << e2e::describe(again->received());
    for (int k : {48, 52, 43}) again->send({0x80, static_cast<std::uint8_t>(k), 0});

    // PANIC: every channel's notes end there.
    const std::size_t panicked = again->received().size();
    ASSERT_TRUE(actThroughBoxes("click PanicBtn"));
    EXPECT_TRUE(waitUntil(*again, 20s,
                          [&](const Received& got) {
                              for (std::uint8_t c = 0; c < 16; ++c)
                                  if (find(got, {static_cast<std::uint8_t>(0xB0 + c), 123, 0}, panicked) < 0)
                                      return false;
                              return true;
                          }))
        << "the panic; " << e2e::describe(again->received());

    EXPECT_EQ(goneBoxes(), 1u) << "the gone port was named once";
    // Exit: boxes on the way (the offer to save the arrangement) answered No as they come.
    program->writeLine("trigger ExitItem");
    const auto exitDeadline = std::chrono::steady_clock::now() + 60s;
    std::optional<int> status;
    while (!status && std::chrono::steady_clock::now() < exitDeadline) {
        status = program->waitExit(1s);
        if (!status) program->writeLine("answer No");
    }
    ASSERT_TRUE(status.has_value()) << program->threadStacks();
    EXPECT_EQ(*status, 0);
}

}  // namespace
