// The real program on a private JACK server, played from a keyboard client: three chord keys
// below the split point start playing by themselves, a THRU key comes back transposed by the
// THRU octave, and E held alone stops playing at the next bar end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/program_rig.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LiveEndToEnd : public ProgramOnJack {};

TEST_F(LiveEndToEnd, ChordKeysStartPlayingThruIsTransposedAndEStopsAtTheBarEnd) {
    startProgram();
    ASSERT_TRUE(act("click OctaveCSpinButtonUp"));  // THRU one octave up
    ASSERT_TRUE(act("click DRUMTAB"));
    // 72 ms a step: long beside the delays of a loaded machine, so that the stop's step shows.
    ASSERT_TRUE(act("slide TempoBar 100"));
    ASSERT_TRUE(act("slide NumBars1 100"));  // a one-bar loop
    ASSERT_TRUE(act("click DrumPanel1"));    // the bass drum on step 1
    ASSERT_TRUE(act("slide VolumeBar1 100"));
    ASSERT_TRUE(act("click DrumPanel32"));  // and, louder, on the bar's last step
    rig.clear();

    // C, E and G below the split point (54): playing starts by itself.
    press({48, 52, 43});
    const Bytes kick = {0x99, 36, 96};
    ASSERT_TRUE(waitUntil(rig, 10s, [&](const Received& got) { return timesOf(got, kick).size() >= 2; }))
        << "the drums arrived after the chord";
    release({48, 52, 43});

    // A key on the THRU channel comes back an octave up, and its release ends it.
    rig.send({0x93, 60, 100});
    ASSERT_TRUE(waitUntil(rig, 5s, [&](const Received& got) {
        return !timesOf(got, {0x93, 72, 100}).empty();
    })) << "the THRU key came back transposed";
    rig.send({0x93, 60, 0});
    ASSERT_TRUE(waitUntil(rig, 5s, [&](const Received& got) {
        return !timesOf(got, {0x93, 72, 0}).empty();
    }));

    // E held alone for nine steps asks for the end; playing stops at the bar's last step. E goes
    // down just after a bar's kick, so that the end falls in that bar: after its last step (the
    // louder kick) and before the next bar's, whatever a stall delays. The page may handle the
    // last step late while the clock plays on, so the next bar's first kick may still come.
    const Bytes drumsOff = {0xB9, 123, 0};
    const std::vector<std::pair<char, Bytes>> marks = {{'K', kick}, {'L', {0x99, 36, 100}}, {'S', drumsOff}};
    const std::size_t kicksBefore = timesOf(rig.received(), kick).size();
    ASSERT_TRUE(
        waitUntil(rig, 5s, [&](const Received& got) { return timesOf(got, kick).size() > kicksBefore; }));
    const std::size_t pressed = rig.received().size();
    rig.send({0x90, 52, 100});
    ASSERT_TRUE(waitUntil(
        rig, 15s,
        [&](const Received& got) { return lettersOf(got, marks, pressed).find('S') != std::string::npos; }))
        << "playing stopped; " << lettersOf(rig.received(), marks, pressed);
    rig.send({0x80, 52, 0});
    const double stopped = timesOf(rig.received(), drumsOff).back();
    ASSERT_TRUE(waitUntilServerTime(rig, stopped + 1.5 * 32 * 0.072));  // more than a bar
    // The bar's last step, at most the next bar's first, the stop, and no drum after it: a stop
    // at once has no L before it, a stop a bar late two.
    const std::string order = lettersOf(rig.received(), marks, pressed);
    const std::string toStop = order.substr(0, order.find('S') + 1);
    EXPECT_TRUE(toStop == "LS" || toStop == "LKS") << order << "; " << describe(rig.received());
    EXPECT_EQ(order.find_first_of("KL", toStop.size()), std::string::npos)
        << "no drum after the stop; " << order;

    exitProgram(true);
}

}  // namespace
