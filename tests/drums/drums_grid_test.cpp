// The drum grid page: its rows, cell clicks, paging, the repaint, the buttons to the other pages
// and its position lights.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <functional>
#include <vector>

#include "engine/Plenwick.h"
#include "tests/app/support/pages_rig.h"

namespace {

using drums::Light;

class DrumsGrid : public testsupport::PagesRig {
  protected:
    // Order matters here: the pages exist before the tab and grid pointers are taken from them,
    // and the journal and dialogs are cleared last, so the engine clearing and parking above never
    // show in a test's journal.
    DrumsGrid() {
        createPages();
        tab = pages.DrumTab;
        grid = pages.DrumsGrid;
        ops.ClearEngineDrums();
        ops.ParkEngineCell();
        link.clearJournal();
        dialogs.clear();
    }
    // Writes a hit straight into the pattern, the way a file load would. Only drums below
    // kEditableDrums are also pushed to the engine, so higher drums live in the pattern alone. The
    // default velocity is 80, unlike the 96 a grid click writes, so tests can tell loaded hits
    // from clicked ones.
    void hit(int step, int drum, int velocity = 80) {
        state.drums.DrumPattern[static_cast<std::size_t>(step)][static_cast<std::size_t>(drum)] = velocity;
        if (drum < drums::kEditableDrums) ops.SendCell(step, drum);  // as a file load would
    }
    // The drum tab's DRUMGRID: rows rebuilt, then the grid shown.
    void openGrid() {
        // The tab is shown first so DRUMGRID is clicked on a visible page; a failed ASSERT here
        // returns from this helper only, not from the calling test.
        tab->show();
        tab->DRUMGRID->click();
        ASSERT_TRUE(grid->isVisible());
    }
    // Row is zero-based but column is one-based, matching the panel names: cellAt(0, 1) is
    // DrumPanel[0][0] and column 32 is index 31.
    ui::ColourPanel* cellAt(int row, int column) {
        return grid->DrumPanel[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
    }
    // Only visible rows are collected, in row order, so the result shows both which drums got rows
    // and that the unused rows are hidden.
    std::vector<std::string> visibleCaptions() {
        std::vector<std::string> out;
        for (int row = 0; row < drums::kGridRows; ++row)
            if (grid->DrumType[static_cast<std::size_t>(row)]->isVisible())
                out.push_back(grid->DrumType[static_cast<std::size_t>(row)]->text().toStdString());
        return out;
    }
    drums::TDrumTab* tab = nullptr;
    drums::TDrumsGrid* grid = nullptr;
};

// Rows follow drum number, not the order of the hits: drums 15, 11, 9 and 65, hit in that order,
// come out as 9, 11, 15 and 65.
TEST_F(DrumsGrid, RowsShowTheUsedDrumsInDrumOrder) {
    hit(1, 15);   // Closed High-Hat, hit first
    hit(9, 11);   // Acoustic Snare
    hit(0, 9);    // Accoustic Bass Drum, only on the 256th step
    hit(17, 65);  // a drum without a name
    openGrid();
    EXPECT_EQ(visibleCaptions(), (std::vector<std::string>{"Accoustic Bass Drum", "Acoustic Snare",
                                                           "Closed High-Hat", "Note 92"}));
    EXPECT_EQ(state.grid.GridRowDrum[0], 9);
    EXPECT_EQ(state.grid.GridRowDrum[3], 65);
    EXPECT_TRUE(grid->TypePanel[3]->isVisible());
    EXPECT_FALSE(grid->TypePanel[4]->isVisible());
    EXPECT_EQ(state.shell.PageCode, "DG");
    // Each row paints its own drum over bar 1.
    EXPECT_EQ(cellAt(1, 9)->colour(), ui::clRed);
    EXPECT_EQ(cellAt(2, 1)->colour(), ui::clRed);
    EXPECT_EQ(cellAt(3, 17)->colour(), ui::clRed);
    // Drum 9's only hit is at step 0, which bar 1 does not show: column 1 is step 1, and step 0
    // sits under column 32 only on bar 8.
    EXPECT_EQ(cellAt(0, 1)->colour(), ui::clLime);
    EXPECT_EQ(cellAt(1, 1)->colour(), ui::clLime);
    EXPECT_EQ(state.drums.Modified, 0) << "the repaint replays the cell handlers without toggling";
    // The repaint leaves the loaded velocity of 80 as it was, rather than the 96 a click would
    // write.
    EXPECT_EQ(cell(1, 15), 80);
    EXPECT_EQ(state.drums.EditEnabled, 1);
}

TEST_F(DrumsGrid, MoreThanTwelveUsedDrumsShowTheFirstTwelve) {
    // Fourteen drums, 0, 3 and so on up to 39, are hit at steps 200 down to 187. The rows still
    // take the twelve lowest drums, 0 through 33, and leave out 36 and 39.
    for (int i = 0; i < 14; ++i) hit(200 - i, 3 * i);  // higher drums hit earlier
    openGrid();
    std::vector<std::string> expected;
    // Captions come from GridRowCaption, so the expected names are not hard-coded here.
    for (int i = 0; i < 12; ++i) expected.push_back(drums::GridRowCaption(3 * i));
    EXPECT_EQ(visibleCaptions(), expected);
    EXPECT_EQ(state.grid.GridRowDrum[11], 33);

    // A rebuild over an emptier pattern hides the rows it no longer needs.
    state.drums.DrumPattern = {};
    hit(5, 40);
    // The pattern was emptied behind the grid. Leaving and reopening the grid rebuilds the rows
    // from it, which leaves only drum 40's row visible.
    grid->TabDrumBack->click();
    openGrid();
    EXPECT_EQ(visibleCaptions(), std::vector<std::string>{"High Agogo"});
}

// With no drums in use, row 1 still shows, captioned NONE.
TEST_F(DrumsGrid, AnEmptyPatternShowsOnlyRowOneAsNone) {
    openGrid();
    EXPECT_EQ(visibleCaptions(), std::vector<std::string>{"NONE"});
    // Row 1 still edits the drum it holds (drum 0 at start).
    cellAt(0, 3)->onClick();
    // 96 is the velocity a click writes when the volume bar is left where a repaint puts it.
    EXPECT_EQ(cell(3, 0), 96);
}

TEST_F(DrumsGrid, ACellClickTogglesThroughTheEngineWithTheBarsVelocity) {
    hit(40, 11);
    hit(2, 15);
    openGrid();
    // The panel shows the bar as a percentage of 127, so 127 reads 100 and 96 reads 75.
    grid->VolumeBar2->setValue(127);
    EXPECT_EQ(grid->VolumePanel->text(), "100");
    cellAt(1, 5)->onClick();  // Closed High-Hat, bar 1
    EXPECT_EQ(cell(5, 15), 127);
    EXPECT_EQ(link.engine.cell(5, 15), 127);
    EXPECT_EQ(cellAt(1, 5)->colour(), ui::clRed);
    EXPECT_EQ(state.drums.Modified, 1);
    EXPECT_EQ(state.drums.EditStep, 5);
    EXPECT_EQ(state.drums.EditDrum, 15);

    grid->VolumeBar2->setValue(10);  // a set cell clears whatever the bar shows
    cellAt(1, 5)->onClick();
    EXPECT_EQ(cell(5, 15), 0);
    EXPECT_EQ(link.engine.cell(5, 15), 0);
    EXPECT_EQ(cellAt(1, 5)->colour(), ui::clLime);
    EXPECT_EQ(link.journal("cmd").size(), 0u) << "a cell goes to the engine as a plain cell write";
    // After both clicks the engine's cells and the page's pattern still agree.
    EXPECT_TRUE(engineMatchesPattern());
}

// Column 32 of bar b is step 32 × b for bars 1 to 7, but on bar 8 it is step 0 rather than 256.
TEST_F(DrumsGrid, TheLastColumnIsStepZeroOnlyOnBarEight) {
    hit(1, 20);
    openGrid();
    for (int bar = 1; bar <= 8; ++bar) {
        SCOPED_TRACE(bar);
        // For example, bar 3 gives step 96 and bar 8 gives step 0.
        const int step = bar == 8 ? 0 : 32 * bar;
        EXPECT_EQ(grid->BarNum->text(), QString::number(bar));
        cellAt(0, 32)->onClick();
        EXPECT_EQ(cell(step, 20), 96);
        EXPECT_EQ(link.engine.cell(step, 20), 96);
        grid->CSpinButton1Up->click();
    }
    // No click writes step 256.
    EXPECT_EQ(cell(256, 20), 0);
    EXPECT_TRUE(engineMatchesPattern());
}

TEST_F(DrumsGrid, PagingKeepsTheCellsAndStaysWithinEightBars) {
    hit(3, 11);
    state.drums.Bars = 2;  // the grid pages over all eight bars whatever the loop length
    openGrid();
    cellAt(0, 7)->onClick();  // bar 1, step 7
    grid->CSpinButton1Up->click();
    EXPECT_EQ(grid->BarNum->text(), "2");
    // On bar 2, column 3 is step 35 and column 7 is step 39. Both are empty, so bar 1's hits do
    // not show here.
    EXPECT_EQ(cellAt(0, 3)->colour(), ui::clLime);
    EXPECT_EQ(cellAt(0, 7)->colour(), ui::clLime);
    cellAt(0, 3)->onClick();  // bar 2, step 35
    // Eight clicks up from bar 2 stop at bar 8, offset 224 = 7 × 32. Eight clicks down stop at bar
    // 1, offset 0.
    for (int i = 0; i < 8; ++i) grid->CSpinButton1Up->click();
    EXPECT_EQ(grid->BarNum->text(), "8");
    EXPECT_EQ(state.grid.GridBarOffset, 224);
    for (int i = 0; i < 8; ++i) grid->CSpinButton1Down->click();
    EXPECT_EQ(grid->BarNum->text(), "1");
    EXPECT_EQ(state.grid.GridBarOffset, 0);
    EXPECT_EQ(cellAt(0, 3)->colour(), ui::clRed);
    EXPECT_EQ(cellAt(0, 7)->colour(), ui::clRed);
    // Column 8 of bar 1 is step 8, which is empty.
    EXPECT_EQ(cellAt(0, 8)->colour(), ui::clLime);
    grid->CSpinButton1Up->click();
    // Bar 2's column 3 is step 35, set by the click above.
    EXPECT_EQ(cellAt(0, 3)->colour(), ui::clRed);
    // Paging leaves the loaded hit at velocity 80, and the two clicked cells hold 96.
    EXPECT_EQ(cell(3, 11), 80);
    EXPECT_EQ(cell(7, 11), 96);
    EXPECT_EQ(cell(35, 11), 96);
    // Paging never changes the loop length.
    EXPECT_EQ(state.drums.Bars, 2);

    // The bar shown survives a trip to the drum tab.
    grid->TabDrumBack->click();
    openGrid();
    EXPECT_EQ(grid->BarNum->text(), "2");
    EXPECT_EQ(cellAt(0, 3)->colour(), ui::clRed);
}

// Every way of repainting puts the volume bar back to 96, which shows as 75 percent, whatever
// value the bar held before.
TEST_F(DrumsGrid, EveryRepaintPutsTheVelocityBackToNinetySix) {
    openGrid();
    grid->VolumeBar2->setValue(127);
    struct Case {
        const char* what;
        std::function<void()> repaint;
    };
    const Case cases[] = {
        {"title bar click", [&] { grid->DrumGridPanel->onClick(); }},
        {"page up", [&] { grid->CSpinButton1Up->click(); }},
        {"page down", [&] { grid->CSpinButton1Down->click(); }},
        {"shown again", [&] { grid->hide(), grid->show(); }},
        {"rebuilt", [&] { grid->RebuildGridRows(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bar is set to 127 again on each pass, so every case starts from a panel reading of
        // 100.
        grid->VolumeBar2->setValue(127);
        ASSERT_EQ(grid->VolumePanel->text(), "100");
        c.repaint();
        EXPECT_EQ(grid->VolumeBar2->value(), 96);
        EXPECT_EQ(grid->VolumePanel->text(), "75");
    }
}

TEST_F(DrumsGrid, ARepaintShowsEditsMadeElsewhere) {
    hit(4, 11);
    openGrid();
    hit(6, 11);  // as the drum tab or a file would
    // Editing the pattern behind the grid does not repaint it; only one of the repaints below
    // brings the new hit into view.
    EXPECT_EQ(cellAt(0, 6)->colour(), ui::clLime);
    // A click on the title bar repaints the grid.
    grid->DrumGridPanel->onClick();
    EXPECT_EQ(cellAt(0, 6)->colour(), ui::clRed);
    hit(8, 11);
    // The FocusIn event is sent straight to the panel, so its focus-in repaint runs without
    // waiting on the window gaining focus; that repaint shows the hit at step 8.
    grid->DrumGridPanel->setFocus(Qt::OtherFocusReason);
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(grid->DrumGridPanel, &focusIn);
    EXPECT_EQ(cellAt(0, 8)->colour(), ui::clRed);
}

// In waltz, columns 25 to 32 of every row, and their beat lights, are painted blue whatever the
// cells hold. Column 24 and light 24 keep their normal colours.
TEST_F(DrumsGrid, InWaltzTheLastBeatIsBlueUntilClicked) {
    hit(30, 11);
    hit(2, 15);
    // This switches into waltz, with MeterSign set to 1.
    tab->TimeSignatureClick();
    ASSERT_EQ(state.drums.MeterSign, 1);
    openGrid();
    for (int row = 0; row < drums::kGridRows; ++row)
        for (int c = 25; c <= 32; ++c) ASSERT_EQ(cellAt(row, c)->colour(), ui::clBlue) << row << " " << c;
    for (int c = 25; c <= 32; ++c)
        EXPECT_EQ(grid->DrumBeat[static_cast<std::size_t>(c - 1)]->colour(), ui::clBlue);
    EXPECT_EQ(grid->DrumBeat[23]->colour(), ui::clGreen);
    EXPECT_EQ(cellAt(0, 24)->colour(), ui::clLime);

    cellAt(0, 30)->onClick();  // the hit there is cleared and shows so
    EXPECT_EQ(cell(30, 11), 0);
    EXPECT_EQ(cellAt(0, 30)->colour(), ui::clLime);
    // A click in the blue area toggles the cell as usual and shows red, until the next repaint
    // turns it blue again.
    cellAt(1, 26)->onClick();
    EXPECT_EQ(cell(26, 15), 96);
    EXPECT_EQ(cellAt(1, 26)->colour(), ui::clRed);
    grid->DrumGridPanel->onClick();
    EXPECT_EQ(cellAt(1, 26)->colour(), ui::clBlue);

    // Back in four time the same cells show what they hold.
    grid->TabDrumBack->click();
    // The second click returns to four time, and reopening the grid repaints the cells from their
    // contents.
    tab->TimeSignatureClick();
    openGrid();
    EXPECT_EQ(cellAt(1, 26)->colour(), ui::clRed);
    EXPECT_EQ(cellAt(0, 30)->colour(), ui::clLime);
    EXPECT_EQ(grid->DrumBeat[31]->colour(), ui::clGreen);
}

// A row caption switches to the drum tab with its tab index set to the row's drum, here 11. Drum
// 66 in row 2 has no tab, so the index stays at 30.
TEST_F(DrumsGrid, ARowCaptionLeadsToTheDrumTabOnItsDrum) {
    hit(1, 11);
    hit(1, 66);
    openGrid();
    tab->DrumTabs->setCurrentIndex(30);
    grid->DrumType[0]->onClick();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(state.shell.PageCode, "DT");
    EXPECT_EQ(tab->DrumTabs->currentIndex(), 11);
    // The hit at step 1 of drum 11 shows red on the drum tab.
    EXPECT_EQ(tab->DrumPanel[1]->colour(), ui::clRed);

    // A drum without a tab leaves the drum tab where it was.
    tab->DrumTabs->setCurrentIndex(30);
    openGrid();
    grid->DrumType[1]->onClick();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(tab->DrumTabs->currentIndex(), 30);
}

// The page buttons: which page shows next, the page code help reads, and whether playing stopped.
TEST_F(DrumsGrid, TheButtonsToTheOtherPages) {
    struct Case {
        QAbstractButton* button;
        const char* pageCode;
        std::vector<QWidget*> shown;
        bool stops;
    };
    const Case cases[] = {
        {grid->TabDrumBack, "DT", {tab}, false},
        {grid->MainScreenBtn, "DT", {pages.QuintoraForm, pages.MidiForm}, true},
        {grid->ComboButton6, "CO", {pages.OrchestraForm}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // The other pages are hidden before each case, so the visibility checks see only what the
        // button itself showed.
        for (QWidget* w : {static_cast<QWidget*>(pages.QuintoraForm), static_cast<QWidget*>(pages.MidiForm),
                           static_cast<QWidget*>(pages.OrchestraForm)})
            w->hide();
        openGrid();
        // Playing starts and one timer tick and the queue are run, so the first beat light is
        // yellow and the engine is running before the button is pressed.
        tab->DrumStartButtonClick();
        platform.timer.fireNext();
        platform::services().queue().dispatch();
        ASSERT_EQ(tab->BeatOne->colour(), ui::clYellow);
        ASSERT_EQ(link.engine.snapshot().running, 1);
        // The previous case left another page code, so it is set back to DG.
        state.shell.PageCode = "DG";
        c.button->click();
        EXPECT_EQ(state.shell.PageCode, c.pageCode);
        for (QWidget* w : c.shown) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_FALSE(grid->isVisible());
        EXPECT_EQ(link.engine.snapshot().running, c.stops ? 0 : 1);
        // Only COMBO leaves the beat light alone; the other two buttons turn it back to green.
        if (c.button != grid->ComboButton6) {
            EXPECT_EQ(tab->BeatOne->colour(), ui::clGreen);
        }
        EXPECT_FALSE(c.button == grid->ComboButton6 && pages.QuintoraForm->isVisible());
        // Stopping here means the next case starts from a stopped engine.
        tab->DrumStopButtonClick();
        for (QWidget* w : c.shown) w->hide();
    }
}

// live.DrumStep(s) lights DrumBeat[s - 1] of the bar shown and sets WhichBar to the bar playing.
// Step 5 lights index 4, and step 33 lights index 0 while WhichBar reads 2.
TEST_F(DrumsGrid, TheLightsFollowThePlayingPosition) {
    openGrid();
    for (int s = 1; s <= 5; ++s) live.DrumStep(s);
    EXPECT_EQ(grid->DrumBeat[4]->colour(), ui::clYellow);
    EXPECT_EQ(grid->DrumBeat[3]->colour(), ui::clGreen);
    EXPECT_EQ(grid->WhichBar->text(), "1");

    // Paging away puts the light out, and a step in a bar not shown does not bring it back.
    grid->CSpinButton1Up->click();
    EXPECT_EQ(grid->DrumBeat[4]->colour(), ui::clGreen);
    live.DrumStep(6);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(grid->DrumBeat[static_cast<std::size_t>(i)]->colour(), ui::clGreen) << i;
    live.DrumStep(33);
    EXPECT_EQ(grid->DrumBeat[0]->colour(), ui::clYellow);
    EXPECT_EQ(grid->WhichBar->text(), "2");

    // The 256th step lights the last light of bar 8.
    for (int i = 0; i < 6; ++i) grid->CSpinButton1Up->click();
    live.DrumStep(255);
    EXPECT_EQ(grid->DrumBeat[30]->colour(), ui::clYellow);
    live.DrumStep(0);
    EXPECT_EQ(grid->DrumBeat[31]->colour(), ui::clYellow);
    EXPECT_EQ(grid->DrumBeat[30]->colour(), ui::clGreen);
    EXPECT_EQ(grid->WhichBar->text(), "1");
}

// Forty playing steps never light the blue waltz lights 24 to 31, and index 23 ends green.
TEST_F(DrumsGrid, InWaltzTheLastLightsStayBlueWhilePlaying) {
    tab->TimeSignatureClick();
    openGrid();
    for (int s = 1; s <= 40; ++s) live.DrumStep(s);
    for (int i = 24; i < 32; ++i)
        EXPECT_EQ(grid->DrumBeat[static_cast<std::size_t>(i)]->colour(), ui::clBlue) << i;
    EXPECT_EQ(grid->DrumBeat[23]->colour(), ui::clGreen);
}

// A null caption means only the hint is checked. Otherwise the caption is compared as label text
// or as button text, depending on the widget's type.
TEST_F(DrumsGrid, FixedCaptionsAndHints) {
    struct Case {
        QWidget* w;
        const char* caption;
        const char* hint;
    };
    const Case cases[] = {
        {grid->DrumGridPanel, "DRUM GRID ", ""},
        {grid->Panel67, "Rozad Ezididazi", ""},
        {grid->VolumeBar2, nullptr, "Volume Control per Beat"},
        {grid->VolumePanel, nullptr, "Volume %"},
        {grid->BarPanel, "BAR", "Number of Bars used"},
        {grid->BarNum, "1", "Total of Bars Used"},
        {grid->WhichBar, nullptr, "Current Bar"},
        {grid->MainScreenBtn, "SETUP ", "Return to Main Screen"},
        {grid->ComboButton6, " COMBO ", "Go to Accompaniment Page"},
        {grid->TabDrumBack, "DRUM TABS ", "Goto Drum Page"},
        {grid->MidiLabel1, " MIDI ", ""},
        {grid->MidiLabel2, " TARN ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w->objectName().toStdString());
        EXPECT_EQ(c.w->toolTip(), c.hint);
        if (!c.caption) continue;
        if (auto* l = qobject_cast<QLabel*>(c.w)) {
            EXPECT_EQ(l->text(), c.caption);
        }
        if (auto* b = qobject_cast<QAbstractButton*>(c.w)) {
            EXPECT_EQ(b->text(), c.caption);
        }
    }
    // Cell names carry the row's letter after row 1: row 0 has none, row 1 is A and row 11 is K.
    // Before any rebuild, the twelfth row's caption also reads K.
    EXPECT_EQ(cellAt(0, 1)->objectName(), "DrumPanel1");
    EXPECT_EQ(cellAt(1, 1)->objectName(), "DrumPanelA1");
    EXPECT_EQ(cellAt(11, 32)->objectName(), "DrumPanelK32");
    EXPECT_EQ(grid->TypePanel[11]->objectName(), "TypePanel12");
    EXPECT_EQ(grid->DrumType[11]->text(), "K");
    EXPECT_EQ(grid->DrumBreak[5]->objectName(), "DrumBreak6");
}

}  // namespace
