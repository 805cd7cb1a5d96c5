// Opening and saving an arrangement around the file: the dialogs, the save offer, the
// messages of each failure, Modified, the folders, and what the pages are asked to show.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "program/arrangement_flow.h"
#include "tests/app/support/program_fixture.h"
#include "tests/app/support/test_disk.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;
using platform::BeepSound;
using platform::testing::ScriptedDialogs;

// Reads the whole file as bytes through an istreambuf_iterator range. A file that cannot be opened
// yields an empty vector, and the equality checks then compare against that.
Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes in binary mode and truncates any earlier content. The tests use it to plant the files
// that the scripted dialogs will return.
void writeFile(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The pages' side, kept as a journal. NEW empties the pattern after the save offer, as the drum
// tab does.
class JournalPages final : public app::ArrangementPages {
  public:
    // The pages keep references to the fixture's state, drum ops and save offer. The fixture
    // declares them before the pages, so they are built first and live as long as the pages.
    JournalPages(app::ProgramState& state, drums::DrumOps& ops, app::SaveOffer& save)
        : state_(state), ops_(ops), save_(save) {}
    // Each page request is appended as a short text. Tests check which requests were made and, for
    // the tail, the order they came in.
    Strings calls;
    bool setupVisible = false;
    // Returned by partPanBars. The save test sets them to 1 to 4 and expects the fourth value, 4,
    // in PartPans[4] after Save.
    std::array<int, 4> panBars{64, 64, 64, 64};
    // Returned by barsPosition. The first save test sets 300 and compares the written file with
    // EncodeArrangement(state, 300).
    int bars = 800;
    bool refreshedWhileLoading = false;

    bool setupPageVisible() override { return setupVisible; }
    void showPlayerPage() override { calls.push_back("player page"); }
    void stopPlayer() override { calls.push_back("stop player"); }
    // Hands out the journal's own address as the window handle; nothing here dereferences it.
    const void* setupWindow() override { return this; }
    void panic() override { calls.push_back("panic"); }
    // The save offer comes first, and the pattern, engine drums and Modified are cleared only when
    // it returns true. A failed offer returns false with everything kept, which is how a Yes
    // answer followed by a cancelled save stops an open.
    bool newDrums() override {
        calls.push_back("new");
        if (!save_.Offer(this)) return false;
        ops_.ClearPattern();
        ops_.ClearEngineDrums();
        state_.drums.Modified = 0;
        return true;
    }
    void resetOrchestra() override { calls.push_back("reset orchestra"); }
    void showFileName(const std::string& path) override { calls.push_back("file name " + path); }
    void showTempo(int tempo) override { calls.push_back("tempo " + std::to_string(tempo)); }
    void showSplitPoint(int split) override { calls.push_back("split " + std::to_string(split)); }
    std::array<int, 4> partPanBars() override { return panBars; }
    void showPartPans(const std::array<int, 4>& pans) override {
        calls.push_back("pans " + std::to_string(pans[0]) + " " + std::to_string(pans[3]));
    }
    void showThruChannel(int channel) override { calls.push_back("thru " + std::to_string(channel)); }
    int barsPosition() override { return bars; }
    void applyBars() override { calls.push_back("bars"); }
    void reapplyTimeSignature() override { calls.push_back("meter"); }
    void selectDrumTab(int drum) override { calls.push_back("tab " + std::to_string(drum)); }
    // Records whether LoadingArrangement was 1 at the moment of the refresh. Tests can then tell
    // that the refresh ran inside the loading window and not after the flag dropped.
    void refreshOrchestra() override {
        calls.push_back("refresh");
        refreshedWhileLoading = state_.file.LoadingArrangement == 1;
    }

    // A linear search that ignores order and repeats.
    bool called(const std::string& what) const {
        return std::find(calls.begin(), calls.end(), what) != calls.end();
    }

  private:
    app::ProgramState& state_;
    drums::DrumOps& ops_;
    app::SaveOffer& save_;
};

class ArrangementFlow : public testsupport::ProgramFixture {
  protected:
    // Routes the test writer's save hook back to flow.Save, so a Yes in the save offer runs the
    // same save path the Save tests check. The lambda captures this, so it only works while the
    // fixture lives.
    ArrangementFlow() {
        writer.save = [this] { return flow.Save(); };
    }

    // Builds paths under the TarnFile folder inside the fixture's program folder, which is where
    // the save dialog is expected to start.
    fs::path tarn(const std::string& name) const { return folder.path() / "TarnFile" / name; }
    // Tests use this to confirm that the current directory is back in the program folder after an
    // open or save.
    bool inProgramFolder() const { return fs::current_path() == folder.path(); }
    // An empty log gives a default Box entry, so the text and caption checks compare against empty
    // fields instead of calling back() on an empty vector.
    ScriptedDialogs::Entry lastBox() const {
        const auto boxes = dialogs.boxes();
        return boxes.empty() ? ScriptedDialogs::Entry{ScriptedDialogs::Entry::Kind::Box} : boxes.back();
    }
    // The sounds asked for, in order.
    std::vector<BeepSound> beeps() const {
        // Keeps only the beep entries of the dialog log, in their order.
        std::vector<BeepSound> out;
        for (const auto& e : dialogs.log())
            if (e.kind == ScriptedDialogs::Entry::Kind::Beep) out.push_back(e.sound);
        return out;
    }
    // A file written by our writer from an arrangement with drums and parts.
    Bytes songFile() {
        // Built in a separate ProgramState, so encoding the song leaves the fixture's state
        // untouched.
        auto other = std::make_unique<app::ProgramState>();
        other->drums.DrumPattern[3][40] = 90;
        other->drums.DrumPattern[200][12] = 80;  // the last record: drum 12
        other->drums.DrumPans[40] = 10;
        other->drums.MeterSign = 1;
        other->Engine.Tempo = 180;
        auto& parts = other->live.parts;
        parts.PartSteps[0][1] = {60, 101, 5000};
        parts.PartSteps[0][33] = {64, 77, 300};
        parts.PartSteps[3][0] = {36, 90, 250};
        // Entry 0, channel 9, comes back from an open as ThruChannel 9 and as byte 2 of the
        // configuration file.
        parts.PartChannels = {9, 0, 2, 1, 4};
        parts.PartPans = {64, 10, 20, 30, 40};
        parts.SplitPoint = 60;
        // Bar position 200 is encoded here. The open test reads it back as Bars == 2, the same
        // Bars * 100 scale the merge test uses for same.QTR.
        return app::EncodeArrangement(*other, 200);
    }

    // Members are declared in dependency order, and each later member takes references to earlier
    // ones. Moving pages or flow above ops, save or disk would hand them unconstructed objects.
    drums::DrumOps ops{state.drums, state.Engine, link, listener};
    testsupport::TestWriter writer;
    app::SaveOffer save{state.drums, state.live.parts, dialogs, writer};
    JournalPages pages{state, ops, save};
    // Holds scripted free space and failures. The failure table assigns a fresh TestDisk for each
    // case.
    testsupport::TestDisk disk;
    app::ArrangementFlow flow{state, link, dialogs, devices, ops, save, pages, disk};
};

TEST_F(ArrangementFlow, SaveWritesTheArrangementAndClearsModified) {
    state.drums.DrumPattern[5][8] = 100;
    state.drums.Modified = 1;
    pages.panBars = {1, 2, 3, 4};
    pages.bars = 300;
    // Save must write this path, clear Modified, show the file name and return to the program
    // folder, with no message box.
    dialogs.scriptFile(tarn("song.QTR").string());
    ASSERT_TRUE(flow.Save());

    EXPECT_EQ(state.live.parts.PartPans[4], 4) << "the pan bars are taken first";
    EXPECT_EQ(readFile(tarn("song.QTR")), app::EncodeArrangement(state, 300));
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_TRUE(inProgramFolder());
    EXPECT_TRUE(pages.called("file name " + tarn("song.QTR").string()));
    // The first logged entry is the save dialog request; its default extension and start folder
    // are checked.
    const auto& request = dialogs.log().front().request;
    EXPECT_EQ(request.defaultExt, "QTR");
    EXPECT_EQ(fs::path(request.initialDir), folder.path() / "TarnFile");
    EXPECT_TRUE(dialogs.boxes().empty());
}

// One row of the failure table. prepare arranges the disk or the file system, then returns the
// path the save dialog will give.
struct SaveFailure {
    const char* name;
    std::function<std::string(const fs::path& tarnFolder, testsupport::TestDisk&)>
        prepare;       // the chosen path
    const char* text;  // how the box text begins
    const char* caption;
};

TEST_F(ArrangementFlow, AFailedSaveKeepsTheOldFileAndModified) {
    const Bytes old = {7, 7, 7};
    const std::vector<SaveFailure> table = {
        {"less than 4096 bytes free",
         [](const fs::path& t, testsupport::TestDisk& d) {
             d.free = 4095;
             return (t / "old.QTR").string();
         },
         "NOT ENOUGH DISK SPACE!", "DISK FULL"},
        {"a write error",
         [](const fs::path& t, testsupport::TestDisk& d) {
             d.failWrites = true;
             return (t / "old.QTR").string();
         },
         "Can not save ", "ERROR"},
        {"the name of a folder",
         [](const fs::path& t, testsupport::TestDisk&) {
             fs::create_directory((t / "folder.QTR"));
             return (t / "folder.QTR").string();
         },
         "Can not save ", "ERROR"},
        {"a folder nobody may write",
         [](const fs::path&, testsupport::TestDisk& d) {
             d.free = 1u << 30;  // /proc reports no space at all
             return std::string("/proc/x.QTR");
         },
         "Can not save ", "ERROR"},
        {"a write-protected file",
         [](const fs::path& t, testsupport::TestDisk&) {
             fs::permissions(t / "old.QTR", fs::perms::owner_read | fs::perms::group_read);
             return (t / "old.QTR").string();
         },
         "Can not save ", "ERROR"},
    };
    // Each case first restores write permission, which the write-protected case removes, then
    // rewrites old.QTR and resets disk and dialogs. This keeps one case from leaking into the
    // next.
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        if (fs::exists(tarn("old.QTR"))) fs::permissions(tarn("old.QTR"), fs::perms::owner_all);
        writeFile(tarn("old.QTR"), old);
        disk = testsupport::TestDisk();
        dialogs.clear();
        state.drums.DrumPattern[5][8] = 100;
        state.drums.Modified = 1;
        // prepare runs on the fixture's disk before Save, so the low space or failing writes are
        // in place when the save starts.
        dialogs.scriptFile(c.prepare(folder.path() / "TarnFile", disk));
        EXPECT_FALSE(flow.Save());
        EXPECT_EQ(readFile(tarn("old.QTR")), old);
        EXPECT_EQ(state.drums.Modified, 1);
        // rfind with position 0 works as a starts-with check; the text after these beginnings is
        // not checked.
        EXPECT_EQ(lastBox().text.rfind(c.text, 0), 0u) << lastBox().text;
        EXPECT_EQ(lastBox().caption, c.caption);
        // Each failure asks for exactly one sound, a Stop beep.
        EXPECT_EQ(beeps(), std::vector<BeepSound>{BeepSound::Stop});
    }
}

TEST_F(ArrangementFlow, FreeSpaceOf4096IsEnoughAndAFailedQueryOnlyWarns) {
    state.drums.Modified = 1;
    // Exactly 4096 bytes free is accepted, while 4095 fails in the table above, so the refusal is
    // for fewer than 4096 bytes.
    disk.free = 4096;
    dialogs.scriptFile(tarn("a.QTR").string());
    EXPECT_TRUE(flow.Save());
    EXPECT_TRUE(dialogs.boxes().empty());

    // A failed free-space query shows a box, but the save still goes on: b.QTR is written and
    // Modified drops to 0.
    disk.freeQueryFails = true;
    state.drums.Modified = 1;
    dialogs.scriptFile(tarn("b.QTR").string());
    EXPECT_TRUE(flow.Save());
    EXPECT_EQ(lastBox().text, "Can not read disk free area!");
    EXPECT_EQ(lastBox().caption, "ERROR");
    EXPECT_TRUE(fs::exists(tarn("b.QTR")));
    EXPECT_EQ(state.drums.Modified, 0);
}

TEST_F(ArrangementFlow, TheSaveOfferClearsModifiedOnlyWhenTheFileWasWritten) {
    state.drums.DrumPattern[5][8] = 100;
    state.drums.Modified = 1;
    dialogs.scriptAnswer(platform::BoxAnswer::Yes);  // the save dialog is then cancelled
    // Offer returns false when no file was written, and Modified stays 1. In the second round a
    // path is scripted, so the file is written and Modified is cleared.
    EXPECT_FALSE(save.Offer(nullptr));
    EXPECT_EQ(state.drums.Modified, 1);

    dialogs.scriptAnswer(platform::BoxAnswer::Yes);
    dialogs.scriptFile(tarn("kept.QTR").string());
    EXPECT_TRUE(save.Offer(nullptr));
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_TRUE(fs::exists(tarn("kept.QTR")));
}

TEST_F(ArrangementFlow, OpenReplacesTheArrangementAndShowsPartOne) {
    writeFile(tarn("song.QTR"), songFile());
    // This cell should be gone after the open. Modified is reset next, so no answer to a save
    // question needs scripting.
    ops.ToggleDrumCell(7, 7, 50);  // replaced by the file
    state.drums.Modified = 0;
    // CurrentPart starts at 3; a whole open switches it to part 1.
    state.live.parts.CurrentPart = 3;
    dialogs.scriptFile(tarn("song.QTR").string());
    ASSERT_TRUE(flow.Open());

    EXPECT_EQ(cell(7, 7), 0);
    EXPECT_EQ(cell(3, 40), 90);
    EXPECT_EQ(state.drums.DrumPans[40], 10);
    EXPECT_TRUE(engineMatchesPattern());
    EXPECT_EQ(state.drums.MeterSign, 1);
    EXPECT_EQ(state.drums.Bars, 2);
    EXPECT_EQ(state.Engine.Tempo, 180);
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_EQ(state.file.FileNameBuf, tarn("song.QTR").string());
    const auto& parts = state.live.parts;
    EXPECT_EQ(parts.PartSteps[0][1], (accompaniment::PartStep{60, 101, 5000}));
    EXPECT_EQ(parts.CurrentPart, 1);
    // The grid shows PartSteps[0] as part 1: note 64 from step 33 and duration 5000 from step 1.
    EXPECT_EQ(parts.GridNotes[33], 64);
    EXPECT_EQ(parts.GridDurations[1], 5000);
    EXPECT_EQ(parts.ThruChannel, 9);
    EXPECT_EQ(readFile(folder.path() / "Quintora2.cfg").at(2), 9)
        << "the THRU channel is in the configuration";
    EXPECT_TRUE(pages.refreshedWhileLoading);
    EXPECT_EQ(state.file.LoadingArrangement, 0);
    EXPECT_TRUE(inProgramFolder());
    // The last four page calls must come in this order: bars, meter, the drum tab of the file's
    // last record, then refresh.
    const Strings tail(pages.calls.end() - 4, pages.calls.end());
    EXPECT_EQ(tail, (Strings{"bars", "meter", "tab 12", "refresh"}));
    for (const char* shown :
         {"panic", "new", "reset orchestra", "tempo 180", "split 60", "pans 10 40", "thru 9"})
        EXPECT_TRUE(pages.called(shown)) << shown;
}

TEST_F(ArrangementFlow, ARefusedFileChangesNothing) {
    const Bytes good = songFile();
    ops.ClearEngineDrums();
    ops.ToggleDrumCell(7, 7, 50);
    state.live.parts.PartSteps[2][9] = {70, 80, 900};
    state.Engine.Tempo = 99;
    state.drums.Modified = 1;  // the question is answered No
    const auto drumsBefore = state.drums;
    const auto stepsBefore = state.live.parts.PartSteps;
    const auto channelsBefore = state.live.parts.PartChannels;

    // Every length is a prefix of a valid song file. Each must be refused before NEW runs, leaving
    // drums, parts, tempo and Modified as they were.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{4}, std::size_t{9}, std::size_t{12}, std::size_t{2000}}) {
        SCOPED_TRACE(length);
        writeFile(tarn("bad.QTR"), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
        dialogs.clear();
        pages.calls.clear();
        dialogs.scriptFile(tarn("bad.QTR").string());
        EXPECT_FALSE(flow.Open());
        EXPECT_EQ(lastBox().text, tarn("bad.QTR").string() + " is not a valid arrangement file!");
        EXPECT_EQ(lastBox().caption, "WARNING");
        EXPECT_EQ(lastBox().icon, platform::BoxIcon::Exclamation);
        EXPECT_FALSE(pages.called("new"));
        EXPECT_EQ(state.drums.DrumPattern, drumsBefore.DrumPattern);
        EXPECT_EQ(state.drums.DrumPans, drumsBefore.DrumPans);
        EXPECT_EQ(state.drums.Modified, 1);
        EXPECT_EQ(state.Engine.Tempo, 99);
        EXPECT_EQ(state.live.parts.PartSteps, stepsBefore);
        EXPECT_EQ(state.live.parts.PartChannels, channelsBefore);
        // The engine must still match the unchanged pattern after each refusal.
        EXPECT_TRUE(engineMatchesPattern());
    }
}

TEST_F(ArrangementFlow, AMissingFileIsNamedInTheWarning) {
    state.drums.Modified = 1;
    // A full path is named in the warning, while the short name "a.Q" gets the generic text. Both
    // cases log three Default beeps.
    for (const auto& [chosen, text] : std::vector<std::pair<std::string, std::string>>{
             {tarn("gone.QTR").string(), tarn("gone.QTR").string() + " does not exist!"},
             {"a.Q", "File does not exist!"}}) {
        dialogs.clear();
        dialogs.scriptFile(chosen);
        EXPECT_FALSE(flow.Open());
        EXPECT_EQ(lastBox().text, text);
        EXPECT_EQ(lastBox().caption, "WARNING");
        EXPECT_EQ(beeps(), std::vector<BeepSound>(3, BeepSound::Default));
        EXPECT_EQ(state.drums.Modified, 1);
    }
}

TEST_F(ArrangementFlow, ACancelledOpenRefreshesFromMemoryAndKeepsModified) {
    ops.ToggleDrumCell(7, 7, 50);
    state.drums.Modified = 1;
    // No file is scripted, so the open dialog is cancelled. The call list shows the player stopped
    // and the views refreshed from memory on tab 0, with no NEW.
    dialogs.scriptAnswer(platform::BoxAnswer::No);
    EXPECT_FALSE(flow.Open());
    EXPECT_EQ(cell(7, 7), 50);
    EXPECT_EQ(state.drums.Modified, 1);
    EXPECT_EQ(pages.calls, (Strings{"stop player", "bars", "meter", "tab 0", "refresh"}));
    EXPECT_TRUE(pages.refreshedWhileLoading) << "the refresh commits no grid over a part";
    EXPECT_TRUE(inProgramFolder());
}

TEST_F(ArrangementFlow, YesWithAFailedSaveKeepsTheArrangementAndOpensNothing) {
    ops.ToggleDrumCell(7, 7, 50);
    dialogs.scriptAnswer(platform::BoxAnswer::Yes);
    // Files are taken in order: the cancelled one goes to the save dialog, so the offer fails. The
    // open dialog never appears and the second file is never used.
    dialogs.scriptFile(std::nullopt);  // the save dialog cancelled
    dialogs.scriptFile(tarn("never.QTR").string());
    EXPECT_FALSE(flow.Open());
    EXPECT_EQ(cell(7, 7), 50);
    EXPECT_EQ(state.drums.Modified, 1);
    for (const auto& e : dialogs.log()) EXPECT_NE(e.kind, ScriptedDialogs::Entry::Kind::Open);
}

TEST_F(ArrangementFlow, AMergeTakesOnlyTheDrums) {
    writeFile(tarn("song.QTR"), songFile());
    // With MergingDrums set, only the drums come from the file. The parts, the current part and
    // the split point stay, and no refresh or split is shown.
    state.file.MergingDrums = 1;
    state.live.parts.PartSteps[1][5] = {50, 60, 700};
    state.live.parts.CurrentPart = 2;
    dialogs.scriptFile(tarn("song.QTR").string());
    ASSERT_TRUE(flow.Open());
    EXPECT_EQ(cell(3, 40), 90);
    EXPECT_EQ(state.live.parts.PartSteps[1][5], (accompaniment::PartStep{50, 60, 700}));
    EXPECT_EQ(state.live.parts.PartSteps[0][1], accompaniment::PartStep{});
    EXPECT_EQ(state.live.parts.CurrentPart, 2);
    EXPECT_FALSE(pages.called("refresh"));
    EXPECT_FALSE(pages.called("split 60"));
}

// The parts in memory with a file's drums are in no file, unless the drums came back as they
// were and the parts had been saved.
TEST_F(ArrangementFlow, AMergeLeavesModifiedUnlessNothingUnsavedRemains) {
    using platform::BoxAnswer;
    // answers lists the box answers in order. after is the Modified value expected once the merge
    // is done.
    struct Case {
        const char* name;
        std::uint8_t modified;
        std::vector<BoxAnswer> answers;  // to the save offers of the open and of NEW
        bool sameDrums;
        std::uint8_t after;
    };
    const Case cases[] = {
        {"unsaved edits, other drums", 1, {BoxAnswer::No, BoxAnswer::No}, false, 1},
        {"unsaved edits, the same drums", 1, {BoxAnswer::No, BoxAnswer::No}, true, 1},
        {"saved, other drums", 0, {}, false, 1},
        {"saved, the same drums", 0, {}, true, 0},
        {"saved when asked, the same drums", 1, {BoxAnswer::Yes}, true, 0},
    };
    writeFile(tarn("song.QTR"), songFile());
    for (const Case& c : cases) {
        ops.ClearPattern();
        state.drums.DrumPattern[5][8] = 100;
        state.drums.DrumPans[8] = 20;
        state.live.parts.PartSteps[1][5] = {50, 60, 700};
        // same.QTR is written from the current state, so choosing it brings back the same drums.
        // Bars * 100 matches the bar position scale the writer uses.
        writeFile(tarn("same.QTR"), app::EncodeArrangement(state, state.drums.Bars * 100));
        state.drums.Modified = c.modified;
        dialogs.clear();
        for (BoxAnswer a : c.answers) dialogs.scriptAnswer(a);
        // A Yes answer leads to a save dialog, which needs its path scripted before the file to
        // open.
        if (!c.answers.empty() && c.answers[0] == BoxAnswer::Yes)
            dialogs.scriptFile(tarn("kept.QTR").string());
        dialogs.scriptFile(tarn(c.sameDrums ? "same.QTR" : "song.QTR").string());
        state.file.MergingDrums = 1;
        ASSERT_TRUE(flow.Open()) << c.name;
        state.file.MergingDrums = 0;
        // A box appears only for a scripted answer, so with Modified at 0 no save question is
        // asked.
        EXPECT_EQ(dialogs.boxes().size(), c.answers.size()) << c.name;
        // same.QTR has nothing at (3, 40), so 0 there shows the same drums were loaded and 90
        // shows the song's drums.
        EXPECT_EQ(cell(3, 40), c.sameDrums ? 0 : 90) << c.name << ": the file's drums were taken";
        EXPECT_EQ(state.drums.Modified, c.after) << c.name;
    }
    // A whole open leaves nothing unsaved.
    state.drums.Modified = 1;
    // After the merges, a whole open with both questions answered No still ends with Modified at
    // 0.
    dialogs.clear();
    dialogs.scriptAnswer(BoxAnswer::No);
    dialogs.scriptAnswer(BoxAnswer::No);
    dialogs.scriptFile(tarn("song.QTR").string());
    ASSERT_TRUE(flow.Open());
    EXPECT_EQ(state.drums.Modified, 0);
}

}  // namespace
