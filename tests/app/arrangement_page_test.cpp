// Opening and saving through the setup page's entry points with every page in place: what the
// drum tab and the accompaniment page show afterwards, and that a load never loses a part.

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/pages/program.h"
#include "program/arrangement_file.h"
#include "tests/app/support/pages_rig.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using accompaniment::PartStep;

// Reads the whole file as bytes. A file that never got written gives an empty vector, which the
// size checks further down catch.
Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Each test starts with every page created and pointers kept to three of them. The constructor
// also clears the engine's drums, parks the engine cell and empties the dialog log, so each test
// sees only the dialogs it causes.
class ArrangementPages : public testsupport::PagesRig {
  protected:
    ArrangementPages() {
        createPages();
        tab = pages.DrumTab;
        form = pages.QuintoraForm;
        orchestra = pages.OrchestraForm;
        ops.ClearEngineDrums();
        ops.ParkEngineCell();
        dialogs.clear();
    }
    // For example, tarn("song.QTR") gives the rig folder's path followed by TarnFile/song.QTR.
    std::string tarn(const char* name) const { return (folder.path() / "TarnFile" / name).string(); }
    // The drum tab is chosen before the panel is clicked, so the click lands on that drum. The
    // assertions read it back with the column first: clickCell(12, 5) shows up as cell(5, 12) ==
    // 96.
    void clickCell(int drum, int n) {
        tab->DrumTabs->setCurrentIndex(drum);
        tab->DrumPanel[static_cast<std::size_t>(n)]->onClick();
    }

    drums::TDrumTab* tab = nullptr;
    app::TQuintoraForm* form = nullptr;
    accompaniment::TOrchestraForm* orchestra = nullptr;
};

TEST_F(ArrangementPages, SaveNewAndOpenBringBackDrumsPartsAndControls) {
    // The second click leaves drum 12 current, so the pan of 20 set next goes to DrumPans[12], as
    // checked after the load.
    clickCell(40, 200);
    clickCell(12, 5);
    tab->PanBar->setValue(20);
    tab->TempoBar->setValue(200);
    // These controls are saved with the arrangement. After the load, NumBars1 reads 300 again,
    // Bars reads 3, and the time signature toggle reads WALTZ with MeterSign 1.
    tab->NumBars1->setValue(300);
    tab->TimeSignatureClick();
    auto& parts = state.live.parts;
    // Steps in two different parts, plus a split point and an accompaniment pan. These show that
    // the load restores parts other than the current one.
    parts.PartSteps[0][1] = {60, 101, 5000};
    parts.PartSteps[2][3] = {67, 55, 300};
    parts.SplitPoint = 60;
    orchestra->PanBar[1]->setValue(30);

    // The next file dialog returns this path, so the save writes song.QTR without a real dialog.
    dialogs.scriptFile(tarn("song.QTR"));
    ASSERT_TRUE(form->SaveItemClick());
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_EQ(orchestra->FileNamePanel->text().toStdString(), tarn("song.QTR"));

    // Every saved value is cleared or changed here, so the values checked after the Open can only
    // have come from the file.
    tab->NewDrumsClick();
    orchestra->NewAllClick();
    tab->TimeSignatureClick();  // back to four time
    tab->TempoBar->setValue(90);
    ASSERT_EQ(cell(5, 12), 0);
    ASSERT_EQ(parts.PartSteps[0][1].note, 0) << "NEW emptied the part";
    // The cell at (3, 3) is not in the file, so the load must clear it.
    clickCell(3, 3);  // something of the user's that the file replaces
    state.drums.Modified = 0;

    dialogs.scriptFile(tarn("song.QTR"));
    ASSERT_TRUE(form->OpenItemClick());
    EXPECT_EQ(cell(5, 12), 96);
    EXPECT_EQ(cell(200, 40), 96);
    EXPECT_EQ(cell(3, 3), 0);
    EXPECT_EQ(state.drums.DrumPans[12], 20);
    EXPECT_TRUE(engineMatchesPattern());
    EXPECT_EQ(tab->DrumTabs->currentIndex(), 40) << "the drum of the last cell record";
    EXPECT_EQ(tab->PanBar->value(), state.drums.DrumPans[40]);
    EXPECT_EQ(tab->TempoBar->value(), 200);
    EXPECT_EQ(tab->TempoPanel->text(), "200");
    EXPECT_EQ(state.Engine.Tempo, 200);
    EXPECT_EQ(tab->NumBars1->value(), 300);
    EXPECT_EQ(state.drums.Bars, 3);
    EXPECT_EQ(state.drums.MeterSign, 1);
    EXPECT_EQ(tab->TimeSignature->text(), "WALTZ");
    EXPECT_EQ(parts.PartSteps[0][1], (PartStep{60, 101, 5000}))
        << "no refresh committed the grid over part 1";
    EXPECT_EQ(parts.PartSteps[2][3], (PartStep{67, 55, 300}));
    EXPECT_EQ(parts.CurrentPart, 1);
    EXPECT_EQ(parts.GridNotes[1], 60);
    EXPECT_EQ(orchestra->PanBar[1]->value(), 30);
    EXPECT_EQ(orchestra->Panel6->text(), "60");
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_EQ(state.file.LoadingArrangement, 0);
    EXPECT_EQ(fs::current_path(), folder.path());
    // Writing the loaded state again must give the same bytes that were saved. The saved file is
    // compared with a fresh encoding at the current bar count.
    EXPECT_EQ(readFile(tarn("song.QTR")), app::EncodeArrangement(state, tab->NumBars1->value()))
        << "what was read writes back the same";
}

// The file is a real encoding cut off at 100 bytes. The save question is answered No so the Open
// reaches the read. After the read fails, the earlier cell, tempo, part step and Modified flag
// must all be unchanged.
TEST_F(ArrangementPages, ADamagedFileLeavesThePagesAndTheEngineAsTheyWere) {
    clickCell(12, 5);
    tab->TempoBar->setValue(150);
    state.live.parts.PartSteps[1][4] = {62, 70, 800};
    dialogs.scriptAnswer(platform::BoxAnswer::No);  // Save Changes?
    Bytes file = app::EncodeArrangement(state, 800);
    file.resize(100);
    {
        std::ofstream out(tarn("cut.QTR"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    dialogs.scriptFile(tarn("cut.QTR"));
    EXPECT_FALSE(form->OpenItemClick());
    ASSERT_FALSE(dialogs.boxes().empty());
    EXPECT_EQ(dialogs.boxes().back().text, tarn("cut.QTR") + " is not a valid arrangement file!");
    EXPECT_EQ(dialogs.boxes().back().caption, "WARNING");
    EXPECT_EQ(cell(5, 12), 96);
    EXPECT_TRUE(engineMatchesPattern());
    EXPECT_EQ(tab->DrumTabs->currentIndex(), 12);
    EXPECT_EQ(tab->TempoBar->value(), 150);
    EXPECT_EQ(state.live.parts.PartSteps[1][4], (PartStep{62, 70, 800}));
    EXPECT_EQ(state.drums.Modified, 1);
}

// Every Open asks before it reads (and its NEW asks again while the arrangement is still
// modified). A question not answered, the box forced shut, ends the Open there: nothing is read
// and the arrangement stays, modified, whichever page's Open it was.
TEST_F(ArrangementPages, AnOpenWhoseQuestionIsNotAnsweredReadsNothing) {
    // A second state with a cell at drum 7, column 30 and a step in part 1 is written to
    // other.QTR. If any of it shows up, the file was read.
    app::ProgramState other;
    other.drums.DrumPattern[7][30] = 50;
    other.live.parts.PartSteps[1][2] = {72, 80, 400};
    {
        const Bytes file = app::EncodeArrangement(other, 800);
        std::ofstream out(tarn("other.QTR"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // These are the four ways to start an Open. Each one is run through both the first question
    // and NEW's question.
    const struct Entry {
        const char* name;
        std::function<void()> open;
    } entries[] = {
        {"setup page", [&] { form->OpenItemClick(); }},
        {"drum tab", [&] { tab->OpenBtn->click(); }},
        {"accompaniment page", [&] { orchestra->SpeedButton2->click(); }},
        {"merge drums", [&] { orchestra->MergeDrumsButton->click(); }},
    };
    for (const Entry& e : entries) {
        // In the second pass, the first question is answered No and the dialog returns other.QTR.
        // Then NEW's question goes unanswered, so three entries are logged.
        for (const bool atTheSecond : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (atTheSecond ? ", NEW's question" : ", the first question"));
            // The cell is set again only when it is empty, so every pass starts with cell (5, 12)
            // at 96 and Modified at 1.
            if (cell(5, 12) == 0) clickCell(12, 5);
            state.live.parts.PartSteps[2][3] = {67, 55, 300};
            state.drums.Modified = 1;
            dialogs.clear();
            if (atTheSecond) {
                dialogs.scriptAnswer(platform::BoxAnswer::No);
                dialogs.scriptFile(tarn("other.QTR"));
            }
            dialogs.scriptAnswer(platform::BoxAnswer::NotAnswered);
            e.open();
            std::vector<std::string> asked;
            // Open dialogs are logged as "open dialog" and boxes by their text, so one list shows
            // the order of the questions.
            for (const auto& entry : dialogs.log())
                asked.push_back(entry.kind == platform::testing::ScriptedDialogs::Entry::Kind::Open
                                    ? "open dialog"
                                    : entry.text);
            EXPECT_EQ(asked, atTheSecond
                                 ? (std::vector<std::string>{"Save Changes?", "open dialog", "Save Changes?"})
                                 : std::vector<std::string>{"Save Changes?"});
            EXPECT_EQ(cell(5, 12), 96);
            EXPECT_EQ(cell(7, 30), 0) << "nothing of the file was read";
            EXPECT_TRUE(engineMatchesPattern());
            EXPECT_EQ(state.live.parts.PartSteps[2][3], (PartStep{67, 55, 300}));
            EXPECT_EQ(state.live.parts.PartSteps[1][2].note, 0);
            EXPECT_EQ(state.drums.Modified, 1);
            EXPECT_EQ(state.file.MergingDrums, 0);
            EXPECT_EQ(state.file.LoadingArrangement, 0);
        }
    }
}

// Answering Yes to NEW's question saves to kept.QTR before the grid is cleared.
TEST_F(ArrangementPages, NewAnsweredYesSavesBeforeItClears) {
    clickCell(12, 5);
    dialogs.scriptAnswer(platform::BoxAnswer::Yes);
    dialogs.scriptFile(tarn("kept.QTR"));
    tab->NewDrumsClick();
    EXPECT_EQ(cell(5, 12), 0);
    EXPECT_EQ(state.drums.Modified, 0);
    const Bytes saved = readFile(tarn("kept.QTR"));
    ASSERT_GE(saved.size(), 3u);
    // The first three bytes are the record of the clicked cell: 5, 12, 96, the same as cell(5, 12)
    // == 96.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 3), (Bytes{5, 12, 96}));
}

// The program object itself wires exit's save offer to the setup page's save.
class ArrangementProgram : public testsupport::ProgramFixture {
  protected:
    platform::testing::LaunchLog launcher;
};

TEST_F(ArrangementProgram, ExitAnsweredYesWritesTheFile) {
    // Run blocks until the program exits. The zero-delay timer makes the edit and the Exit happen
    // inside the running event loop.
    auto program = std::make_unique<app::QuintoraProgram>(*qApp, link, dialogs, launcher);
    const std::string path = (folder.path() / "TarnFile" / "exit.QTR").string();
    program->Run([&](app::QuintoraProgram& p) {
        QTimer::singleShot(0, [&p, this, path] {
            p.state().drums.DrumPattern[9][9] = 77;
            p.state().drums.Modified = 1;
            dialogs.scriptAnswer(platform::BoxAnswer::Yes);
            dialogs.scriptFile(path);
            // Exit's question is answered Yes and the save dialog returns the path, so Run returns
            // only after the file is written.
            p.pages().QuintoraForm->ExitItem->trigger();
        });
    });
    const Bytes saved = readFile(path);
    ASSERT_GE(saved.size(), 3u);
    // The record of DrumPattern[9][9] = 77 comes first in the file, as 9, 9, 77.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 3), (Bytes{9, 9, 77}));
}

}  // namespace
