// The bar dump's text: bar lengths, time-signature changes, notes across bars, the slot limit.
#include <gtest/gtest.h>

#include <regex>

#include "tests/import/support/import_rig.h"

namespace importtest {
namespace {

using Lines = std::vector<std::string>;

// With 120 units a quarter, a 32nd is 15 units: 1005 is two wholes (960) plus 45 = 3/32, while
// 1010 leaves 50, no multiple of 15, so it shows as units.
TEST(BarLength, AsTheDumpShowsIt) {
    const struct {
        int64_t ticks;
        const char* text;
    } cases[] = {{480, "4/4"},     {360, "3/4"}, {240, "1/2"},         {960, "2"},      {600, "1 1/4"},
                 {50, "50 units"}, {15, "1/32"}, {1010, "2 50 units"}, {1005, "2 3/32"}};
    for (const auto& c : cases) EXPECT_EQ(midiimport::FormatBarLength(c.ticks, 120), c.text) << c.ticks;
    // A bar of 6/8 is six eighths of 60 units each, 360; a zero numerator gives a bar of no
    // length.
    EXPECT_EQ(midiimport::UnitsPerBar(6, 8, 120), 360) << "6/8 is as long as 3/4";
    EXPECT_EQ(midiimport::UnitsPerBar(2, 4, 120), 240);
    EXPECT_EQ(midiimport::UnitsPerBar(0, 4, 120), 0);
}

// Each DumpOf writes the tracks to split.mid, points the split at it and runs the whole dump, so
// the expected strings are the dump's exact output.
class Dump : public ImportFixture {
  protected:
    // The dump of a MIDI file written from the tracks, for the marked channels.
    std::string DumpOf(const std::vector<Track>& tracks, std::vector<int> channels, bool drums = false,
                       int division = 120) {
        // Drums take InstrumentMode 0, and their notes then show as "u" keys where a part's show
        // as "Z".
        EXPECT_TRUE(WriteSong(Path("split.mid"), 1, division, tracks));
        import.split.SplitPath = Path("split.mid");
        import.split.InstrumentMode = drums ? 0 : 1;
        import.dump.DumpChannels.fill(0);
        // Channels are indices from 0; marking none dumps every channel, as the last channel test
        // shows.
        for (int c : channels) import.dump.DumpChannels[static_cast<size_t>(c)] = 1;
        EXPECT_TRUE(midiimport::WriteImportDump(ctx));
        std::string text = DumpText();
        // The text ends in one 0xFF byte, checked and dropped so that expectations hold the text
        // alone.
        EXPECT_EQ(text.back(), '\xFF');
        text.pop_back();
        return text;
    }
    // Splits at each 'M': the piece before the first is the division, each later piece one record;
    // text with no 'M' comes back whole as a single element.
    static Lines Records(const std::string& text) {
        Lines out;
        size_t p = text.find('M');
        out.push_back(text.substr(0, p));  // the division
        while (p != std::string::npos) {
            const size_t next = text.find('M', p + 1);
            out.push_back(text.substr(p, next == std::string::npos ? std::string::npos : next - p));
            p = next;
        }
        return out;
    }
};

// A 3/4 at tick 481 or 483 counts from the bar line at 480, so bar 2 is already 3/4; at 484 it
// falls inside bar 2, which stays 4/4, and 3/4 begins with bar 3.
TEST_F(Dump, ATimeSignatureJustAfterABarLineCountsFromIt) {
    const struct {
        int64_t tick;
        Lines bars;
    } cases[] = {
        {481, {"M001\tB 4/4", "M002\tB 3/4", "M003\tB 3/4"}},
        {483, {"M001\tB 4/4", "M002\tB 3/4", "M003\tB 3/4"}},
        {484, {"M001\tB 4/4", "M002\tB 4/4", "M003\tB 3/4"}},
        {240, {"M001\tB 4/4", "M002\tB 3/4", "M003\tB 3/4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        Track t;
        // The note at 1400 carries the song past three bars; resize then keeps just the first
        // three bar records.
        t.meter(c.tick, 3, 4).note(0, 0, 60, 100, 10).note(1400, 0, 60, 100, 10);
        Lines bars;
        for (const auto& r : Records(DumpOf({t}, {0})))
            if (r.find("\tB ") != std::string::npos) bars.push_back(r);
        bars.resize(3);
        EXPECT_EQ(bars, c.bars);
    }
}

TEST_F(Dump, DamagedTimeSignaturesAreIgnored) {
    Track t;
    // A numerator of 0 and a denominator of 1<<30 are both ignored, so every bar stays 4/4 and the
    // note at 960 lands in bar 3.
    t.meter(0, 0, 4).meter(480, 5, 1 << 30).note(0, 0, 60, 100, 10).note(960, 0, 60, 100, 10);
    EXPECT_EQ(DumpOf({t}, {0}),
              "120M001\tB 4/4M001\tq1.000  Z60 V100  w0.010M002\tB 4/4M003\tB 4/4"
              "M003\tq1.000  Z60 V100  w0.010");
}

TEST_F(Dump, ANoteAcrossABarLineIsWrittenInBothBars) {
    Track t;
    // The note at 720 runs 360 units over the line at 960: bar 2 shows it from beat 3 (720 - 480 =
    // 240) ending in "j", and bar 3 from "j" with the 120 left, one beat, as w1.000.
    t.note(720, 0, 62, 81, 360).note(960, 0, 64, 82, 120);
    EXPECT_EQ(Records(DumpOf({t}, {0})),
              (Lines{"120", "M001\tB 4/4", "M002\tB 4/4", "M002\tq3.000  Z62 V081j", "M003\tB 4/4",
                     "M003\tj Z62 V081  w1.000", "M003\tq1.000  Z64 V082  w1.000"}));
}

TEST_F(Dump, NotesOfABarAreSortedByStartThenLengthThenKey) {
    Track t;
    // At tick 0 the two 120-unit notes precede the 60-unit one, and 72 precedes 67: longer first,
    // then higher key.
    t.note(120, 0, 60, 90, 120).note(0, 0, 64, 91, 60).note(0, 0, 67, 92, 120).note(0, 0, 72, 93, 120);
    EXPECT_EQ(Records(DumpOf({t}, {0}, true)),
              (Lines{"120", "M001\tB 4/4", "M001\tq1.000  u72 V093  w1.000", "M001\tq1.000  u67 V092  w1.000",
                     "M001\tq1.000  u64 V091  w0.060", "M001\tq2.000  u60 V090  w1.000"}));
}

// A second note-on of a sounding key is a note of its own that ends the one sounding, except at
// the very tick of that one. A part's note-offs end the oldest strikes of their key (the first
// note-off belongs to the note already ended); a drum's end the hit that sounds.
TEST_F(Dump, ASecondNoteOnOfASoundingKey) {
    Track t;
    // As a part, the note-on at 60 ends the first note (w0.060); the off at 120 goes to that ended
    // note and the one at 130 ends the second (w0.070). As drums, the off at 120 ends the sounding
    // hit.
    t.on(0, 0, 60, 100).on(60, 0, 60, 50).off(120, 0, 60).off(130, 0, 60);
    // Two note-ons of key 62 at one tick make a single note with the first velocity.
    t.on(240, 0, 62, 70).on(240, 0, 62, 71).off(300, 0, 62);
    EXPECT_EQ(DumpOf({t}, {0}),
              "120M001\tB 4/4M001\tq1.000  Z60 V100  w0.060M001\tq1.060  Z60 V050  w0.070"
              "M001\tq3.000  Z62 V070  w0.060");
    EXPECT_EQ(DumpOf({t}, {0}, true),
              "120M001\tB 4/4M001\tq1.000  u60 V100  w0.060M001\tq1.060  u60 V050  w0.060"
              "M001\tq3.000  u62 V070  w0.060");
}

TEST_F(Dump, The257thSoundingNoteOfABarIsDropped) {
    Track t;
    // Keys are 30 + i % 60 over ticks 0..256; tick 255 is beat 3 (240) plus 15, key 30 + 15 = 45.
    for (int i = 0; i < 257; ++i) t.note(i, 0, 30 + i % 60, 100, 1);
    const Lines records = Records(DumpOf({t}, {0}));
    ASSERT_EQ(records.size(), 2u + 256u);
    EXPECT_EQ(records.back(), "M001\tq3.015  Z45 V100  w0.001") << "tick 255 is the last note kept";
}

TEST_F(Dump, OnlyMarkedChannelsAreDumpedButEveryTrackEndsWithABar) {
    Track a, b;
    // Track a is on unmarked channel 0, so its notes are left out, yet it still gives one bar
    // record.
    a.note(0, 0, 60, 100, 120).note(480, 0, 62, 100, 120);
    b.note(0, 1, 48, 100, 120);
    EXPECT_EQ(Records(DumpOf({a, b}, {1})),
              (Lines{"120", "M001\tB 4/4", "M001\tB 4/4", "M001\tq1.000  Z48 V100  w1.000"}));
    EXPECT_EQ(Records(DumpOf({a, b}, {})),
              (Lines{"120", "M001\tB 4/4", "M001\tq1.000  Z60 V100  w1.000", "M002\tB 4/4",
                     "M002\tq1.000  Z62 V100  w1.000", "M001\tB 4/4", "M001\tq1.000  Z48 V100  w1.000"}))
        << "no channel marked: every channel";
}

TEST_F(Dump, ANoteLeftSoundingEndsWithItsTrack) {
    Track a, b;
    // With no note-off, the note ends with its track and shows "j" in place of a length.
    a.on(0, 0, 60, 100);
    b.note(0, 0, 62, 90, 120);
    EXPECT_EQ(Records(DumpOf({a, b}, {0})), (Lines{"120", "M001\tB 4/4", "M001\tq1.000  Z60 V100j",
                                                   "M001\tB 4/4", "M001\tq1.000  Z62 V090  w1.000"}));
}

TEST_F(Dump, BarsStopAtTheLastNumberTheColumnsHold) {
    Track t;
    // At division 24 a bar is 96 units, so the second note sits in bar 1501; the dump stops at bar
    // 999, the most the three digits hold, and that note never appears.
    t.note(0, 0, 60, 100, 10).note(24 * 4 * 1500, 0, 62, 100, 10);
    const Lines records = Records(DumpOf({t}, {0}, false, 24));
    EXPECT_EQ(records.size(), 1u + 1u + 999u);
    EXPECT_EQ(records.back(), "M999\tB 4/4");
}

TEST_F(Dump, AMissingSplitFileEndsTheImport) {
    import.split.SplitPath = Path("absent.mid");
    EXPECT_FALSE(midiimport::WriteImportDump(ctx));
    EXPECT_EQ(BoxTexts(), Lines{"FILE ERROR - INPUT:"});
    EXPECT_EQ(import.split.ImportAborted, 1);
    EXPECT_EQ(pages.resets, 1);
}

}  // namespace
}  // namespace importtest
