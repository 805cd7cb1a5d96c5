// The cell toggle, the cell-field rule and the whole-engine operations, checked against the
// engine's own copy of the pattern.

#include <gtest/gtest.h>

#include <random>

#include "drums/drum_pattern.h"
#include "tests/app/support/program_fixture.h"

namespace {

// The accompaniment's flags as the program keeps them; the setup page's PANIC counted.
class CountingPanics final : public drums::PlayingListener {
  public:
    // Forwards each start and stop flag to the program's listener, so the accompaniment's flags
    // end as the program keeps them. ResetBeatLights does nothing because no page exists in these
    // tests.
    explicit CountingPanics(drums::PlayingListener& flags) : flags_(flags) {}
    // Counts EngineStopped calls only; the fixture reads it through the `panics` reference.
    int panics = 0;
    void PlayStarting() override { flags_.PlayStarting(); }
    void ResetBeatLights() override {}
    void PlayStarted() override { flags_.PlayStarted(); }
    void PlayStopping() override { flags_.PlayStopping(); }
    // Forwards first and counts second, so when a test reads `panics` the flags have already taken
    // the stop.
    void EngineStopped() override {
        flags_.EngineStopped();
        ++panics;
    }

  private:
    drums::PlayingListener& flags_;
};

// Drum operations on the program state with no pages, with the counting listener between them and
// the fixture's flags. The constructor empties the engine's drums and then the journal, so each
// test starts with an empty engine and sees only its own sends.
class DrumOps : public testsupport::ProgramFixture {
  protected:
    DrumOps() {
        ops.ClearEngineDrums();
        link.clearJournal();
    }
    // Declared before `ops` because `ops` holds a reference to it and members are built in
    // declaration order.
    CountingPanics counting{listener};
    int& panics = counting.panics;
    drums::DrumOps ops{state.drums, state.Engine, link, counting};
};

TEST_F(DrumOps, ToggleSetsAndClearsAndSendsTheCell) {
    ops.ToggleDrumCell(17, 9, 96);
    EXPECT_EQ(cell(17, 9), 96);
    ASSERT_EQ(link.params.size(), 1u);
    EXPECT_EQ(link.params[0].Step, 17);
    EXPECT_EQ(link.params[0].Drum, 9);
    EXPECT_EQ(link.params[0].CellValue, 96);
    EXPECT_EQ(link.params[0].Command, 0);
    EXPECT_EQ(link.engine.cell(17, 9), 96);
    EXPECT_EQ(state.drums.Modified, 1);
    EXPECT_EQ(state.drums.EditStep, 17);
    EXPECT_EQ(state.drums.EditDrum, 9);

    ops.ToggleDrumCell(17, 9, 96);
    EXPECT_EQ(cell(17, 9), 0);
    // `params` logs every send, so the second toggle's send is entry 1.
    EXPECT_EQ(link.params[1].CellValue, 0);
    EXPECT_EQ(link.engine.cell(17, 9), 0);
}

// Modified is a flag, not a count: after the two toggles here it reads 1, not 2.
TEST_F(DrumOps, ASetCellIsClearedWhateverTheVelocity) {
    state.drums.DrumPattern[40][11] = 40;
    ops.ToggleDrumCell(40, 11, 96);
    EXPECT_EQ(cell(40, 11), 0);
    ops.ToggleDrumCell(41, 11, 0);
    EXPECT_EQ(cell(41, 11), 0) << "velocity 0 leaves an empty cell empty";
    EXPECT_EQ(state.drums.Modified, 1) << "... yet the arrangement counts as modified";
}

TEST_F(DrumOps, TheLastCellOfBarEightIsStepZero) {
    ops.ToggleDrumCell(0, 11, 100);
    EXPECT_EQ(link.params.back().Step, 0);
    EXPECT_EQ(link.engine.cell(0, 11), 100);
}

// The edited range is steps 0 to 255 and drums 0 to 69. Steps -1, 256 and 299 and drums -1, 70 and
// 255 each fall outside it. No send, no Modified, and EditDrum keeps the 35 a fresh state starts
// with.
TEST_F(DrumOps, CellsOutsideTheEditedRangeAreIgnored) {
    for (auto [s, d] : {std::pair{-1, 0}, {256, 0}, {299, 0}, {1, -1}, {1, 70}, {1, 255}})
        ops.ToggleDrumCell(s, d, 90);
    EXPECT_TRUE(link.params.empty());
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_EQ(state.drums.EditDrum, 35);
}

// Modified is reset first so the check shows that parking itself does not mark the arrangement as
// changed.
TEST_F(DrumOps, ParkingKeepsAHitOnCellZeroZero) {
    ops.ToggleDrumCell(0, 0, 77);
    state.drums.Modified = 0;
    ops.ParkEngineCell();
    EXPECT_EQ(cell(0, 0), 77);
    EXPECT_EQ(link.params.back().CellValue, 77);
    EXPECT_EQ(link.engine.cell(0, 0), 77);
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_EQ(state.drums.EditStep, 0);
    EXPECT_EQ(state.drums.EditDrum, 0);
}

TEST_F(DrumOps, StopAndPanicStopsTheEngineThenRunsThePanicAction) {
    ops.ToggleDrumCell(5, 9, 90);
    link.clearJournal();
    ops.StopAndPanic();
    EXPECT_EQ(link.journal(), (std::vector<std::string>{"cmd 246"}));
    EXPECT_EQ(panics, 1);
    EXPECT_EQ(state.Engine.Command, 0);
    // The stop is a command-only call, yet it carries the cell fields last set (5, 9, 90). Because
    // those fields still hold the pattern's value, rewriting the cell changes nothing. This is the
    // cell-field rule.
    EXPECT_EQ(link.engine.cell(5, 9), 90) << "the command-only call rewrote the cell with its own value";
}

// Any sequence of toggles, parks, pans, engine clears and pattern clears keeps the engine's
// copy equal to the pattern, as long as every writer follows the cell-field rule.
TEST_F(DrumOps, TheEngineCopyFollowsThePatternThroughAnySequence) {
    // A fixed seed makes any failing sequence repeat exactly.
    std::mt19937 random(20261209);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The full comparison runs only every 500 rounds and once at the end. Command must return to 0
    // after every round.
    for (int round = 0; round < 4000; ++round) {
        // Choices 0 to 3 are park, stop, NEW's clearing (taken on only 1 in 20 of its picks) and a
        // direct write. Choices 4 to 9 all toggle, so toggles take about six rounds in ten.
        switch (pick(10)) {
            case 0:
                ops.ParkEngineCell();
                break;
            case 1:
                ops.StopAndPanic();
                break;
            case 2:
                // NEW's order: empty the pattern, empty the engine's copy, then park so the cell
                // fields name cell 0,0 with its value.
                if (pick(20) == 0) {  // NEW's clearing
                    ops.ClearPattern();
                    ops.ClearEngineDrums();
                    ops.ParkEngineCell();
                }
                break;
            case 3: {  // a direct writer (the bar clipboard, the reader) and its send
                const int s = pick(256), d = pick(70);
                state.drums.DrumPattern[static_cast<std::size_t>(s)][static_cast<std::size_t>(d)] = pick(128);
                // A writer that bypasses ToggleDrumCell must send the cell itself, or the engine's
                // copy falls behind the pattern.
                ops.SendCell(s, d);
                break;
            }
            default:
                ops.ToggleDrumCell(pick(256), pick(70), pick(128));
                break;
        }
        ASSERT_EQ(state.Engine.Command, 0);
        if (round % 500 == 0) {
            ASSERT_TRUE(engineMatchesPattern()) << "round " << round;
        }
    }
    EXPECT_TRUE(engineMatchesPattern());
}

// These defaults back other tests, such as EditDrum 35 in the out-of-range test and drum 9's tab
// shown at start-up.
TEST_F(DrumOps, FlagsStartAsTheEditorsExpect) {
    const app::ProgramState fresh;
    EXPECT_EQ(fresh.drums.CopyDrum, 35);
    EXPECT_EQ(fresh.drums.EditDrum, 35);
    EXPECT_EQ(fresh.drums.Bars, 8);
    EXPECT_EQ(fresh.drums.MeterSign, -1);
    EXPECT_EQ(fresh.drums.EditEnabled, 1);
    EXPECT_EQ(fresh.drums.DrumPans[0], 64);
    EXPECT_EQ(fresh.Engine.DrumChannel, 9);
    EXPECT_EQ(fresh.Engine.MidiOutDevice, -1);
    EXPECT_EQ(fresh.Engine.Tempo, 120);
}

}  // namespace
