// The real program on a private JACK server: hits set and cleared on the drum grid play from the
// engine as the grid shows them.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/program_rig.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

class DrumGridEndToEnd : public ProgramOnJack {};

TEST_F(DrumGridEndToEnd, HitsToggledOnTheGridPlayAtTheirSteps) {
    startProgram();
    ASSERT_TRUE(act("click DRUMTAB"));
    ASSERT_TRUE(act("slide TempoBar 120"));  // 60 ms a step
    ASSERT_TRUE(act("slide NumBars1 100"));  // a one-bar loop
    ASSERT_TRUE(act("click DrumPanel1"));    // the bass drum on step 1, on the drum tab
    ASSERT_TRUE(act("slide VolumeBar1 100"));
    ASSERT_TRUE(act("click DrumPanel32"));  // and, louder, on the bar's last step: the bar's mark
    ASSERT_TRUE(act("slide VolumeBar1 96"));
    ASSERT_TRUE(act("click DRUMGRID"));  // its row is the grid's first
    // The grid's cells now stand in front of the drum tab's of the same names.
    ASSERT_TRUE(act("click DrumPanel1"));  // step 1 cleared
    ASSERT_TRUE(act("click DrumPanel9"));
    ASSERT_TRUE(act("click DrumPanel17"));
    ASSERT_TRUE(act("click TabDrumBack"));
    rig.clear();
    ASSERT_TRUE(act("click DrumStartButton"));

    const Bytes kick = {0x99, 36, 96};
    const std::vector<std::pair<char, Bytes>> hits = {{'K', kick}, {'M', {0x99, 36, 100}}};
    ASSERT_TRUE(waitUntil(rig, 15s, [&](const Received& got) { return timesOf(got, kick).size() >= 6; }))
        << "the drums arrived " << timesOf(rig.received(), kick).size() << " times; "
        << describe(rig.received(), 12);
    // Steps 9 and 17 of a 32-step loop, then the bar's mark on step 32: two kicks a bar. Had
    // step 1 stayed, three would show; had the grid not reached the engine, one. Told by the
    // order, which a stall cannot change.
    const auto got = rig.received();
    const std::string order = lettersOf(got, hits);
    EXPECT_TRUE(std::regex_match(order, std::regex("(KKM)+(KK?)?"))) << order;
    // At their steps: 8 steps of 60 ms from one kick to the next, give or take three, which a
    // stall can lengthen in one bar or two but not in most.
    const double step = 0.060;
    const double kickToKick = medianGap(order, timesOfLetters(got, hits), 'K', 'K');
    EXPECT_GT(kickToKick, 5 * step) << order;
    EXPECT_LT(kickToKick, 11 * step) << order;
    ASSERT_TRUE(act("click DrumStopButton"));
    exitProgram(true);  // the grid's edits left the arrangement modified
}

}  // namespace
