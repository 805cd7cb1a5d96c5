// A server that drops one client of ours while it runs on (libjack then takes every client of the
// process as lost): the program's output and input ports let go at that moment are never
// reached by a period again, though libjack runs their periods on until it frees them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/backends/jack_input.h"
#include "platform/backends/system_output.h"
#include "platform/midi_in.h"
#include "platform/midi_out.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/jack_cut_off.h"
#include "tests/support/jack_midi_client.h"
#include "tests/support/jack_server.h"

namespace {

using namespace std::chrono_literals;

class CountingSink final : public platform::MidiInSink {
  public:
    void shortMessage(std::uint32_t) override { count.fetch_add(1); }
    std::atomic<std::uint64_t> count{0};
};

int indexOf(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

TEST(JackDroppedClient, PortsLetGoWhileTheirServerRunsOnAreNeverReachedByAPeriodAgain) {
    testsupport::JackServer server;
    ASSERT_TRUE(server.ready()) << server.failure();
    testsupport::JackMidiClient rig{"rig"};
    ASSERT_TRUE(rig.ok()) << rig.failure();

    // An output to the rig and an input from it, both heard working. The sink lives on the heap
    // so that a period reaching it after it went is a use after free.
    platform::MidiOutRegistry outputs(
        std::make_unique<platform::SystemMidiOutBackend>(platform::MidiApi::Jack));
    platform::JackMidiInBackend inputs;
    const int outDevice =
        indexOf(platform::SystemMidiOutBackend(platform::MidiApi::Jack).portNames(), rig.inputPortName());
    const int inDevice = indexOf(inputs.portNames(), rig.outputPortName());
    ASSERT_GE(outDevice, 0);
    ASSERT_GE(inDevice, 0);
    platform::HMIDIOUT out = nullptr;
    ASSERT_EQ(outputs.open(&out, outDevice), platform::MMSYSERR_NOERROR);
    auto sink = std::make_unique<CountingSink>();
    platform::MMRESULT error = platform::MMSYSERR_NOERROR;
    auto input = inputs.open(inDevice, sink.get(), error);
    ASSERT_TRUE(input) << error;
    ASSERT_EQ(outputs.shortMsg(out, 0x643C90), platform::MMSYSERR_NOERROR);
    EXPECT_TRUE(e2e::waitUntil(rig, 10s, [](const auto& got) { return !got.empty(); })) << "the output works";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (sink->count.load() == 0 && std::chrono::steady_clock::now() < deadline) {
        rig.send({0x90, 62, 100});
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(sink->count.load(), 0u) << "the input works";

    // The server drops one other client of ours: every client of the process counts as lost.
    const auto cut = testsupport::openCutOff("cut-" + std::to_string(getpid()));
    ASSERT_TRUE(cut);
    const auto lostBy = std::chrono::steady_clock::now() + 10s;
    while (!outputs.lost(out) && std::chrono::steady_clock::now() < lostBy) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(outputs.lost(out)) << "the output is taken as gone";

    // Both ports go, and the sink with them, while the server runs their periods on and the rig
    // goes on playing keys into the input's port.
    outputs.close(out);
    input.reset();
    sink.reset();
    const std::size_t received = rig.received().size();
    const std::uint64_t from = rig.periods();
    const auto ranBy = std::chrono::steady_clock::now() + 20s;
    while (rig.periods() < from + 100 && std::chrono::steady_clock::now() < ranBy) {
        rig.send({0x90, 64, 100});
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(rig.periods(), from + 100) << "the server ran periods on";
    EXPECT_EQ(rig.received().size(), received) << "nothing more left the output once it went";
}

}  // namespace
