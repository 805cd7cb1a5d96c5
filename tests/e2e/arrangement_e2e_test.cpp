// The real program on a private JACK server with arrangement files: drums saved, cleared and
// opened again play at the same steps; parts read from a file play after a chord, each note
// lasting its full duration.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "program/arrangement_file.h"
#include "tests/e2e/program_rig.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ArrangementEndToEnd : public ProgramOnJack {};

TEST_F(ArrangementEndToEnd, SavedDrumsPlayAtTheirStepsAfterNewAndOpen) {
    startProgram();
    ASSERT_TRUE(act("click DRUMTAB"));
    ASSERT_TRUE(act("slide TempoBar 100"));  // 72 ms a step
    ASSERT_TRUE(act("slide NumBars1 100"));  // a one-bar loop
    ASSERT_TRUE(act("click DrumPanel1"));    // the bass drum on steps 1 and 9
    ASSERT_TRUE(act("click DrumPanel9"));
    ASSERT_TRUE(act("slide VolumeBar1 100"));
    ASSERT_TRUE(act("click DrumPanel32"));  // and, louder, on the bar's last step: the bar's mark
    const fs::path song = home.path / "TarnFile" / "drums.QTR";
    ASSERT_TRUE(clickWithFile("SaveBtn", song));
    {
        std::ifstream saved(song, std::ios::binary);
        const Bytes head(std::istreambuf_iterator<char>(saved), {});
        ASSERT_GE(head.size(), 6u);
        ASSERT_EQ(Bytes(head.begin(), head.begin() + 6), (Bytes{1, 9, 96, 9, 9, 96}))
            << "both cells of drum 9 saved";
    }

    ASSERT_TRUE(act("click NewDrums"));
    ASSERT_TRUE(act("slide TempoBar 250"));
    ASSERT_TRUE(act("slide NumBars1 800"));
    ASSERT_TRUE(clickWithFile("OpenBtn", song));
    rig.clear();
    ASSERT_TRUE(act("click DrumStartButton"));

    const Bytes kick = {0x99, 36, 96};
    const std::vector<std::pair<char, Bytes>> hits = {{'K', kick}, {'M', {0x99, 36, 100}}};
    ASSERT_TRUE(waitUntil(rig, 30s, [&](const Received& got) { return timesOf(got, kick).size() >= 6; }))
        << "the drums arrived " << timesOf(rig.received(), kick).size() << " times; "
        << describe(rig.received(), 12);
    // The file's cells in its one-bar loop: kicks on steps 1 and 9, the mark on step 32, told by
    // the order a stall cannot change (a lost cell leaves one kick a bar).
    const auto got = rig.received();
    const std::string order = lettersOf(got, hits);
    EXPECT_TRUE(std::regex_match(order, std::regex("(KKM)+(KK?)?"))) << order;
    // At the file's tempo, 72 ms a step (not the 28 ms set before the open): 8 steps from one
    // kick to the next, give or take three; and its loop of one bar (not the eight set before
    // the open): one step from the mark to the next kick, not 225.
    const double step = 0.072;
    const auto times = timesOfLetters(got, hits);
    const double kickToKick = medianGap(order, times, 'K', 'K');
    EXPECT_GT(kickToKick, 5 * step) << order;
    EXPECT_LT(kickToKick, 11 * step) << order;
    EXPECT_LT(medianGap(order, times, 'M', 'K'), 16 * step) << order;
    ASSERT_TRUE(act("click DrumStopButton"));
    exitProgram();  // nothing changed since the open: no question
}

TEST_F(ArrangementEndToEnd, PartsFromAFilePlayAfterAChordForTheirFullDuration) {
    const fs::path song = home.path / "TarnFile" / "parts.QTR";
    {
        auto s = std::make_unique<app::ProgramState>();
        s->drums.DrumPattern[1][9] = 96;
        s->Engine.Tempo = 250;
        auto& parts = s->live.parts;
        s->drums.DrumPattern[5][15] = 70;        // the hat on step 5, 112 ms after the kick
        parts.PartSteps[0][1] = {60, 100, 300};  // piano: middle C for 300 ms on step 1
        parts.PartSteps[3][17] = {36, 90, 150};  // bass on step 17
        parts.PartPrograms = {0, 1, 49, 62, 34};
        parts.PartChannels = {3, 0, 2, 1, 4};
        parts.PartPans = {64, 64, 64, 64, 64};
        parts.SplitPoint = 54;
        const Bytes file = app::EncodeArrangement(*s, 100);
        fs::create_directories(song.parent_path());
        std::ofstream out(song, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    startProgram();
    ASSERT_TRUE(act("click DRUMTAB"));
    ASSERT_TRUE(clickWithFile("OpenBtn", song));
    rig.clear();

    // C, E and G below the split point: playing starts by itself with the C chord.
    press({48, 52, 43});
    const Bytes kick = {0x99, 36, 96};
    const Bytes hat = {0x99, 42, 70};
    const Bytes piano = {0x90, 60, 100};
    const Bytes pianoOff = {0x90, 60, 0};
    const Bytes bass = {0x94, 36, 90};
    ASSERT_TRUE(waitUntil(
        rig, 10s,
        [&](const Received& got) { return timesOf(got, piano).size() >= 2 && !timesOf(got, bass).empty(); }))
        << "the parts played; " << describe(rig.received(), 12);
    const Received got = rig.received();
    // The note's own timer ends it: the piano's program, then the note-off, after the hat of
    // its bar's step 5 (a duration cut to its low byte, 44 ms, ends it before) and before the
    // kick of the next bar (a lost timer leaves it to the next note). Told by the order the
    // messages arrive in: a stalled server may hold back the note-on alone, by more than 240 ms,
    // while the note's timer keeps its time; no timing of the note survives that.
    const auto at = [&](const Bytes& message, std::size_t from) {
        for (std::size_t i = from; i < got.size(); ++i)
            if (got[i].bytes == message) return i;
        return got.size();
    };
    const std::size_t on = at(piano, 0);
    std::size_t barKick = 0;  // the kick of the note's bar, which the clock sends before the note
    for (std::size_t i = 0; i < on; ++i)
        if (got[i].bytes == kick) barKick = i;
    const std::size_t hatOfBar = at(hat, barKick);
    const std::size_t off = at(pianoOff, on);
    const std::size_t nextKick = at(kick, on);
    ASSERT_LT(off, got.size()) << describe(got);
    EXPECT_LT(hatOfBar, off) << "the piano's note lasts its 300 ms, past step 5; " << describe(got);
    EXPECT_LT(off, nextKick) << "the note's timer ended it, within the bar; " << describe(got);
    EXPECT_LT(at({0xC0, 0}, on), off) << "the timer sends the program before the release; " << describe(got);
    release({48, 52, 43});
    ASSERT_TRUE(act("click DrumStopButton"));
    exitProgram();
}

}  // namespace
