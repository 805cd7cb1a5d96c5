// The accompaniment page in the program: the note grid and its controls on screen, NEW, pan
// sends, the part timers, the keyboard and step messages reaching the accompaniment through the
// real queue, the page's Save, Open and MERGE DRUMS through the arrangement file, navigation,
// and no note left sounding after a page action while playing.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "accompaniment/pages/orchestra_form.h"
#include "common/config_file.h"
#include "engine/Plenwick.h"
#include "platform/services.h"
#include "program/arrangement_file.h"
#include "tests/app/support/pages_rig.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;
using accompaniment::PartStep;
using Tables = std::array<std::array<PartStep, 260>, 4>;

// Text ink of grid cells: the C cell is checked navy and the A# cell red.
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);

// Note-ons (velocity > 0, off the drum channel) that no later note-off, note-on with velocity 0
// or all-notes-off on their channel ends, as "channel:note".
Strings unendedNotes(const std::vector<Bytes>& messages) {
    // A repeated note-on raises the count, but any ending erases the pair whatever its count;
    // controller 123 drops every pair on its channel. Shorter messages, such as program changes,
    // are skipped. E.g. {0x91, 67, 90} alone gives "1:67"; followed by {0x91, 67, 0} it gives
    // nothing.
    std::map<std::pair<int, int>, int> sounding;  // (channel, note) -> count
    for (const Bytes& m : messages) {
        if (m.size() < 3) continue;
        const int status = m[0] & 0xF0, channel = m[0] & 0x0F;
        if (status == 0x90 && m[2] > 0 && channel != 9) ++sounding[{channel, m[1]}];
        if (status == 0x80 || (status == 0x90 && m[2] == 0)) sounding.erase({channel, m[1]});
        if (status == 0xB0 && m[1] == 123)
            std::erase_if(sounding, [&](const auto& s) { return s.first.first == channel; });
    }
    Strings out;
    for (const auto& [key, count] : sounding)
        out.push_back(std::to_string(key.first) + ":" + std::to_string(key.second));
    return out;
}

class OrchestraPage : public testsupport::PagesRig {
  protected:
    // Builds every page, takes the accompaniment page, and empties journal, output and dialogs, so
    // each test sees only its own traffic.
    OrchestraPage() {
        createPages();
        page = pages.OrchestraForm;
        link.clearJournal();
        platform.output->clear();
        dialogs.clear();
    }
    accompaniment::TOrchestraForm* page = nullptr;
    accompaniment::PartData& parts = state.live.parts;
    std::vector<Bytes> sent() const { return platform.output->messages(); }
    // Files in the TarnFile folder under the test's folder, scripted into the save and open
    // dialogs.
    std::string tarn(const char* name) const { return (folder.path() / "TarnFile" / name).string(); }
    bool playing() { return link.engine.snapshot().running == 1; }

    // The user's ways to the controls.
    void pen(int key, int range) {
        while (state.orchestra.pen.PenOctave < range) page->KeyRangeUp->click();
        while (state.orchestra.pen.PenOctave > range) page->KeyRangeDown->click();
        // Keys are 1-based, so key k is KeyBtn[k − 1]. The range arrows move the octave one step
        // per click, so they are clicked first, until the pen's octave equals the range.
        page->KeyBtn[static_cast<std::size_t>(key - 1)]->click();
    }
    void selectPart(int voice) {
        // Voices 1..4 map to labels 0..3; a left click on a label selects that part.
        static constexpr int kLabelOfVoice[5] = {0, 0, 1, 2, 3};
        QTest::mouseClick(page->PartLabel[static_cast<std::size_t>(kLabelOfVoice[voice])], Qt::LeftButton);
    }
    void choose(QComboBox* box, int index) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so it is emitted by hand to reach the page's handler.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void writeFile(const std::string& path, const app::ProgramState& s) {
        // Encodes a hand-filled state as an arrangement file, for Open and MERGE DRUMS to read.
        const Bytes bytes = app::EncodeArrangement(s, 800);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void fireTimers() {
        // Fires each armed part timer at once, so timed notes are released without waiting for the
        // clock.
        for (int p = 0; p < 4; ++p)
            if (live.PartTimerArmed(p)) live.PartTimerFired(p);
    }
};

TEST_F(OrchestraPage, ACellShowsItsNoteAndOnlyThatCellChanges) {
    // C in range 4 at (3, 23) is step 2 × 32 + 23 = 87; with volume 90 and the default duration
    // bar 50 it stores {60, 90, 5000}. The tooltip is octave then name, three characters wide.
    pen(4, 4);  // C
    page->VolumeBar1->setValue(90);
    page->InstButton(3, 23)->click();
    QToolButton* cell = page->InstButton(3, 23);
    EXPECT_EQ(cell->text(), "60");
    EXPECT_EQ(cell->toolTip(), "4C ");
    EXPECT_EQ(cell->palette().color(QPalette::ButtonText), kNavy);
    EXPECT_EQ(parts.PartSteps[0][87], (PartStep{60, 90, 5000}));
    int changed = 0;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 32; ++c) changed += page->InstButton(r, c)->text() != "0";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(state.drums.Modified, 1);

    // A# is key 2: 2 + 48 + 8 = 58. Cell (8, 32) is the 256th cell, so it writes step 0.
    pen(2, 4);  // A#
    page->InstButton(8, 32)->click();
    EXPECT_EQ(page->InstButton(8, 32)->text(), "58");
    EXPECT_EQ(page->InstButton(8, 32)->toolTip(), "4A#");
    EXPECT_EQ(page->InstButton(8, 32)->palette().color(QPalette::ButtonText), kRed);
    EXPECT_EQ(parts.PartSteps[0][0].note, 58) << "the 256th cell is step 0";
    page->RefreshOrchestraForm();
    EXPECT_EQ(page->InstButton(8, 32)->text(), "58") << "a refresh shows it there again";
    EXPECT_EQ(page->InstButton(3, 23)->toolTip(), "4C ");
    EXPECT_EQ(page->VolumeBar1->value(), 64);
    EXPECT_EQ(page->VolumePanel->text(), "50");

    // In Null mode a click writes 0: the cell shows "0", loses its tooltip and goes back to navy.
    page->NullBtn->click();
    page->InstButton(3, 23)->click();
    EXPECT_EQ(cell->text(), "0");
    EXPECT_EQ(cell->toolTip(), "");
    EXPECT_EQ(cell->palette().color(QPalette::ButtonText), kNavy);
}

TEST_F(OrchestraPage, TheControlsFollowTheirHandlers) {
    // Each control is driven as a user would drive it, and its handler's result shows: bar 1 down
    // wraps to 8, one range up from 4 shows 5, and THRU 7 moves the THRU voice's channel too.
    page->DurationBar1->setValue(100);
    EXPECT_EQ(page->DurationPanel->text(), "0");
    page->UpDown1Down->click();
    EXPECT_EQ(page->Panel5->text(), "8");
    EXPECT_EQ(state.orchestra.ClipboardBar, 8);
    page->KeyRangeUp->click();
    EXPECT_EQ(page->RangeNumber->text(), "5");
    page->KeyBtn[3]->click();  // C
    EXPECT_EQ(page->KeyBtn[3]->palette().color(QPalette::ButtonText), QColor(255, 255, 0));
    EXPECT_EQ(page->KeyBtn[7]->palette().color(QPalette::ButtonText), QColor(0, 0, 255)) << "E rests blue";
    choose(page->ThruBox, 7);
    EXPECT_EQ(parts.ThruChannel, 7);
    EXPECT_EQ(parts.PartChannels[0], 7);
    // Box i in the channel and instrument rows belongs to voice i + 1: InstChan[1] sets the
    // strings' channel, and InstBox[0] sets the piano's program and makes the piano current.
    choose(page->InstChan[1], 9);
    EXPECT_EQ(parts.PartChannels[2], 9);
    choose(page->OctaveBox[3], 4);
    EXPECT_EQ(parts.PartOctaveOffsets[3], -24);
    // One step up the volume spin gives velocity 14 to the brass and lights the brass label.
    page->PartVolume[2]->stepUp();
    EXPECT_EQ(parts.PartSteps[2][1].velocity, 14);
    EXPECT_EQ(page->PartLabel[2]->colour(), QColor(255, 0, 0)) << "the brass label lit";
    choose(page->InstBox[0], 5);
    EXPECT_EQ(parts.PartPrograms[1], 5);
    EXPECT_EQ(parts.CurrentPart, 1);
    // The stored program value is the item index: choosing 5 stores 5, and the NEW test sees 49
    // stored and shown.
    EXPECT_EQ(page->InstBox[0]->count(), 129);
    EXPECT_EQ(page->InstBox[0]->itemText(1), "Grand Piano");
    EXPECT_EQ(page->InstBox[0]->itemText(128), "GunShot");
    EXPECT_EQ(page->InstChan[0]->itemText(0), " 1");
    EXPECT_EQ(page->InstChan[0]->itemText(15), "16");
}

class OrchestraStartUp : public testsupport::PagesRig {};

TEST_F(OrchestraStartUp, TheThruVoiceTakesTheChannelTheConfigurationGave) {
    // The configuration is written before the pages exist, so start-up reads THRU channel 7 and
    // sends the THRU program and centre pan on 7, not on the default channel 3.
    app::ProgramState configured;
    configured.shell = state.shell;
    configured.live.parts.ThruChannel = 7;
    common::WriteConfig(configured, configured.live.parts.ThruChannel);
    createPages();
    EXPECT_EQ(state.live.parts.ThruChannel, 7);
    EXPECT_EQ(state.live.parts.PartChannels[0], 7);
    EXPECT_EQ(pages.OrchestraForm->ThruBox->currentIndex(), 7);
    const auto out = platform.output->messages();
    EXPECT_NE(std::find(out.begin(), out.end(), Bytes{0xB7, 10, 64}), out.end()) << "the THRU voice's pan";
    EXPECT_NE(std::find(out.begin(), out.end(), Bytes{0xC7, 0}), out.end()) << "the THRU program";
    EXPECT_EQ(std::find(out.begin(), out.end(), Bytes{0xB3, 10, 64}), out.end()) << "nothing on channel 4";
}

TEST_F(OrchestraStartUp, ThePartsStartPannedAtTheCentreTheirBarsShow) {
    // Every pan is stored as 64, sent as 64 and shown at 64 on every pan bar.
    createPages();
    EXPECT_EQ(state.live.parts.PartPans, (std::array<std::int32_t, 5>{64, 64, 64, 64, 64}));
    const auto out = platform.output->messages();
    std::vector<Bytes> pans;
    std::copy_if(out.begin(), out.end(), std::back_inserter(pans),
                 [](const Bytes& m) { return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 10; });
    // THRU on channel 4, then piano, strings, brass and bass on their channels 1, 3, 2 and 5.
    EXPECT_EQ(pans, (std::vector<Bytes>{
                        {0xB3, 10, 64}, {0xB0, 10, 64}, {0xB2, 10, 64}, {0xB1, 10, 64}, {0xB4, 10, 64}}));
    for (QSlider* bar : pages.OrchestraForm->PanBar) EXPECT_EQ(bar->value(), 64);
}

// Whatever refreshes the page, the pen writes the key last chosen, not the note of the cell the
// refresh painted last (the 256th, holding 43 here).
TEST_F(OrchestraPage, EveryRefreshLeavesThePenAsChosen) {
    struct Case {
        const char* name;
        std::function<void()> refresh;
    };
    const Case cases[] = {
        {"part change", [&] { choose(page->InstBox[1], 41); }},
        {"paste",
         [&] {
             page->COPY->click();
             page->PASTE1->click();
         }},
        {"clear", [&] { page->CLEAR->click(); }},
        {"undo", [&] { page->UNDO->click(); }},  // of the clear before it
        {"transpose", [&] { page->Transposeup->click(); }},
        {"time signature", [&] { pages.DrumTab->TimeSignature->click(); }},
    };
    // D in range 4 is 6 + 48 + 8 = 62. The cases run in order, so the undo undoes the clear just
    // before it.
    pen(6, 4);  // D in range 4
    for (const Case& c : cases) {
        // Step 0 of every part and cell 0 are set to 43 before each case, so any refresh paints a
        // nonzero last cell that the pen must not take.
        for (auto& table : parts.PartSteps) table[0].note = 43;  // whichever part the refresh shows
        parts.GridNotes[0] = 43;
        c.refresh();
        ASSERT_NE(parts.GridNotes[0], 0) << c.name << ": the last cell painted holds a note";
        EXPECT_EQ(state.orchestra.pen.PenNote, 62) << c.name;
        // Cell (2, 5) is 32 + 5 = 37; the write lands in whichever part is current, which the part
        // change case moved.
        page->InstButton(2, 5)->click();
        EXPECT_EQ(parts.GridNotes[37], 62) << c.name;
        EXPECT_EQ(parts.PartSteps[static_cast<std::size_t>(parts.CurrentPart - 1)][37].note, 62) << c.name;
        EXPECT_EQ(page->InstButton(2, 5)->text(), "62") << c.name;
    }
}

TEST_F(OrchestraPage, TheWaltzPanelCoversTheStepsAWaltzBarLeavesOut) {
    // The first TimeSignatureClick sets MeterSign to 1 and shows the panel over columns 25..32 of
    // all eight rows, clear of column 24; the second hides it again.
    EXPECT_FALSE(page->WaltzPanel->isVisibleTo(page));
    pages.DrumTab->TimeSignatureClick();
    ASSERT_EQ(state.drums.MeterSign, 1);
    EXPECT_TRUE(page->WaltzPanel->isVisibleTo(page));
    EXPECT_EQ(page->WaltzPanel->text(), "WALTZ ");
    for (int r = 1; r <= 8; ++r) {
        EXPECT_TRUE(page->WaltzPanel->geometry().contains(page->InstButton(r, 25)->geometry()));
        EXPECT_TRUE(page->WaltzPanel->geometry().contains(page->InstButton(r, 32)->geometry()));
        EXPECT_FALSE(page->WaltzPanel->geometry().intersects(page->InstButton(r, 24)->geometry()));
    }
    pages.DrumTab->TimeSignatureClick();
    EXPECT_FALSE(page->WaltzPanel->isVisibleTo(page));
}

TEST_F(OrchestraPage, NewGivesTheDefaultsOfANewArrangement) {
    // Every field gets a non-default value first. With Modified 0, NewAllClick resets them without
    // a question, and the duration bar's reset to 50 refills every grid duration with (100 − 50) ×
    // 100 = 5000.
    auto& d = state.live.parts;
    d.PartSteps[2][7] = {60, 90, 300};
    d.GridNotes[9] = 62;
    d.PartPrograms = {5, 6, 7, 8, 9};
    d.PartChannels = {3, 9, 9, 9, 9};
    d.PartPans = {1, 2, 3, 4, 5};
    d.PartOctaveOffsets = {12, 12, 12, 12, 0};
    d.SplitPoint = 70;
    page->DurationBar1->setValue(80);
    page->PanBar[1]->setValue(10);
    link.clearJournal();
    state.drums.Modified = 0;
    page->NewAllClick();
    EXPECT_FALSE(accompaniment::PartsHaveNotes(d));
    EXPECT_EQ(d.PartPrograms, (std::array<std::int32_t, 5>{0, 1, 49, 62, 34}));
    EXPECT_EQ(d.PartChannels, (std::array<std::int32_t, 5>{3, 0, 2, 1, 4}));
    EXPECT_EQ(d.PartPans, (std::array<std::int32_t, 5>{64, 64, 64, 64, 64}));
    EXPECT_EQ(d.PartOctaveOffsets, (std::array<std::int32_t, 5>{}));
    EXPECT_EQ(d.SplitPoint, 54);
    EXPECT_EQ(page->Panel6->text(), "54");
    EXPECT_EQ(page->PanBar[1]->value(), 64);
    EXPECT_EQ(page->DurationBar1->value(), 50);
    EXPECT_EQ(page->DurationPanel->text(), "50");
    // InstBox[1] shows the strings' program 49, and InstChan[3] the bass's channel 4: the same
    // indexes as the values.
    EXPECT_EQ(page->InstBox[1]->currentIndex(), 49);
    EXPECT_EQ(page->InstChan[3]->currentIndex(), 4);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(d.GridNotes[static_cast<std::size_t>(i)], 0);
        EXPECT_EQ(d.GridDurations[static_cast<std::size_t>(i)], 5000) << "the duration bar's value, 50";
    }
    EXPECT_EQ(dialogs.boxes().size(), 0u) << "nothing was changed: no question";
    // The reset sent the THRU program and every voice's pan, the THRU voice's as 64.
    EXPECT_EQ(link.journal("short"), (Strings{"short 67 0 0", "short 67 0 0"}));
    EXPECT_EQ(link.journal("cmd 245").size(), 5u);
}

// NEW of a modified arrangement asks first. A question not answered (the box forced shut) keeps
// the parts, the page's settings and Modified; Yes with nothing saved keeps them too; No clears.
TEST_F(OrchestraPage, NewGoesOnOnlyWhenTheQuestionLetsItGo) {
    auto& d = state.live.parts;
    const struct Case {
        platform::BoxAnswer answer;
        bool cleared;
    } cases[] = {
        {platform::BoxAnswer::NotAnswered, false},
        {platform::BoxAnswer::Yes, false},  // the save dialog is cancelled
        {platform::BoxAnswer::No, true},
    };
    // Each case starts from a modified arrangement with a note, a split point and a pan, and
    // answers the single question as scripted.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        d.PartSteps[2][7] = {60, 90, 300};
        d.SplitPoint = 70;
        page->PanBar[1]->setValue(10);
        state.drums.Modified = 1;
        dialogs.clear();
        dialogs.scriptAnswer(c.answer);
        page->NewAll->click();
        ASSERT_EQ(dialogs.boxes().size(), 1u);
        EXPECT_EQ(dialogs.boxes()[0].text, "Save Changes?");
        // The question's owner is the accompaniment page itself.
        EXPECT_EQ(dialogs.boxes()[0].owner, static_cast<const void*>(page));
        EXPECT_EQ(accompaniment::PartsHaveNotes(d), !c.cleared);
        EXPECT_EQ(d.SplitPoint, c.cleared ? 54 : 70);
        EXPECT_EQ(d.PartPans[2], c.cleared ? 64 : 10);
        EXPECT_EQ(page->PanBar[1]->value(), c.cleared ? 64 : 10);
        EXPECT_EQ(state.drums.Modified, 1) << "the accompaniment page's NEW leaves Modified as it is";
    }
}

TEST_F(OrchestraPage, NewWhilePlayingEndsThePartsNotesWhereTheyWentOut) {
    // The piano's untimed note and the brass's timed note both start at step 5. The piano's
    // channel is moved to 7 afterwards, so a note-off on channel 0 shows that NEW ends each note
    // where it was sent; the brass's timer goes with its note.
    auto& d = state.live.parts;
    d.PartSteps[0][5] = {60, 90, 0};    // piano on channel 0, no release of its own
    d.PartSteps[2][5] = {67, 90, 300};  // brass on channel 1, with its timer
    live.DrumStep(5);
    ASSERT_TRUE(live.PartTimerArmed(2));
    d.PartChannels[1] = 7;  // the piano's channel changes while its note sounds
    platform.output->clear();
    page->NewAllClick();
    const auto out = sent();
    EXPECT_NE(std::find(out.begin(), out.end(), Bytes{0x90, 60, 0}), out.end())
        << "piano's note, on channel 0";
    EXPECT_NE(std::find(out.begin(), out.end(), Bytes{0x91, 67, 0}), out.end()) << "brass's note";
    EXPECT_FALSE(live.PartTimerArmed(2));
    EXPECT_FALSE(accompaniment::PartsHaveNotes(d));
}

TEST_F(OrchestraPage, PanSendLeavesTheUsersChannelAndNoCommand) {
    // SendPartPan(4, 0) sends pan 0 for the bass on its channel 4 directly; the engine's Command
    // and the setup page's Channel 6 play no part in it.
    state.Engine.Channel = 6;
    page->ops().SendPartPan(4, 0);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB4, 10, 0}}));
    EXPECT_EQ(state.Engine.Command, 0);
    EXPECT_EQ(state.Engine.Channel, 6) << "the setup page's channel is kept";
}

TEST_F(OrchestraPage, APanChangeSendsController10AtOnceWhilePlaying) {
    pages.DrumTab->DrumStartButtonClick();
    platform.output->clear();
    // PanBar[2] belongs to voice 3, the brass: its controller goes out at once and playing goes
    // on.
    page->PanBar[2]->setValue(20);  // brass, channel 2 as shown
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB1, 10, 20}}));
    EXPECT_TRUE(playing());
    EXPECT_EQ(parts.PartPans[3], 20);
}

TEST_F(OrchestraPage, APartTimerReleasesItsNote) {
    // Step 5 arms the piano's timer for its duration, 250 ms. The release waits in the queue until
    // dispatch, which sends the piano's program (0) and then a velocity-0 note-on for 60 on
    // channel 0.
    state.live.parts.PartSteps[0][5] = {60, 90, 250};
    live.DrumStep(5);
    ASSERT_TRUE(live.PartTimerArmed(0));
    EXPECT_EQ(platform.timer.nextInMs(), 250);
    platform.output->clear();
    ASSERT_EQ(platform.timer.advanceMs(250), 1);  // the timer fires
    EXPECT_TRUE(sent().empty()) << "on the timer's thread it only posts";
    platform::services().queue().dispatch();
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC0, 0}, {0x90, 60, 0}}));
    EXPECT_FALSE(live.PartTimerArmed(0)) << "it fires once per note";
    EXPECT_EQ(platform.timer.pending(), 0u);
}

TEST_F(OrchestraPage, KeyboardMessagesReachTheAccompanimentThroughTheQueue) {
    ASSERT_EQ(state.devices.MidiInIsOpen, 1);
    // The pages leave the input open; it is started here. One octave up makes the THRU key 60 go
    // out as 72 with its velocity 100. The key below the split sounds nothing: it is held as a
    // chord key, with HeldKeys[0] = 100.
    devices.StartMidiIn();  // as start-up does after the pages
    page->OctaveCSpinButtonUpClick();
    EXPECT_EQ(page->OctavePanel->text(), "1");
    platform.inputBackend->inject(0, 0x643C93);  // key 60 on the THRU channel
    platform.inputBackend->inject(0, 0x643090);  // C below the split point
    platform::services().queue().dispatch();
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x93, 72, 100}}));
    EXPECT_EQ(state.live.chord.HeldKeys[0], 100);
}

TEST_F(OrchestraPage, TheDrumStepsPlayThePartsThroughTheQueue) {
    // Piano notes at steps 1 and 3, untimed. Each timer fire plays a drum step and posts a step
    // message; a part note goes out only on dispatch, and queued steps play in their order.
    parts.PartSteps[0][1] = {60, 90, 0};  // piano, channel 0
    parts.PartSteps[0][3] = {62, 90, 0};
    pages.DrumTab->DrumStartButtonClick();
    const auto pianoOns = [this] {
        std::vector<int> notes;
        for (const Bytes& m : sent())
            if (m.size() == 3 && m[0] == 0x90 && m[2] > 0) notes.push_back(m[1]);
        return notes;
    };
    platform.output->clear();
    platform.timer.fireNext();  // step 1 played and posted
    EXPECT_TRUE(pianoOns().empty()) << "the part plays from the step message, not the clock";
    platform::services().queue().dispatch();
    EXPECT_EQ(pianoOns(), (std::vector<int>{60}));
    platform.timer.fireNext();
    platform.timer.fireNext();
    platform::services().queue().dispatch();
    EXPECT_EQ(pianoOns(), (std::vector<int>{60, 62})) << "steps 2 and 3, in their order";
}

TEST_F(OrchestraPage, EHeldAloneStopsThePageAndTheDrumsAtTheBarEnd) {
    // E held alone below the split: steps 92..100 are nine steps, and the ninth asks for the end.
    // Playing goes on to step 128, the 32nd cell of bar 4, where the page and the drums stop;
    // WhichBar then shows "0".
    pages.DrumTab->DrumStartButtonClick();
    live.HandleMidiInput(0x643490);  // E below the split point, held alone
    for (int step = 92; step <= 100; ++step) live.DrumStep(step);
    ASSERT_EQ(state.live.chord.EndRequested, 1) << "the ninth step asks for the end";
    for (int step = 101; step <= 127; ++step) live.DrumStep(step);
    ASSERT_EQ(link.engine.snapshot().running, 1) << "playing on to the bar end";
    link.clearJournal();
    live.DrumStep(128);
    EXPECT_EQ(link.engine.snapshot().running, 0);
    EXPECT_EQ(link.journal("cmd 246").size(), 6u) << "the page's stop, then the drum tab's";
    EXPECT_EQ(link.journal("cmd 247").size(), 0u) << "the output stays open";
    EXPECT_EQ(state.live.chord.AccompanimentRunning, 0);
    EXPECT_EQ(state.live.chord.EndRequested, 0);
    EXPECT_EQ(state.live.players.Silenced, 1);
    EXPECT_EQ(page->WhichBar->text(), "0");
}

// Every stop of the page leaves the chord follower ready: three chord keys start playing again.
TEST_F(OrchestraPage, AfterEveryStopAChordStartsPlayingByItself) {
    // Four stops: the page's STOP, a cancelled save, a cancelled open, and the drum tab's STOP.
    const std::pair<const char*, std::function<void()>> stops[] = {
        {"STOP", [&] { page->DrumStopButton->click(); }},
        {"SAVE FILE, cancelled", [&] { page->SaveBtn->click(); }},
        {"OPEN FILE, cancelled", [&] { page->SpeedButton2->click(); }},
        {"the drum tab's STOP", [&] { pages.DrumTab->DrumStopButtonClick(); }},
    };
    const std::uint32_t chord[] = {0x643090, 0x643490, 0x642B90};  // C E G below the split point
    for (const auto& [name, stop] : stops) {
        pages.DrumTab->DrumStartButtonClick();
        stop();
        ASSERT_FALSE(playing()) << name;
        EXPECT_EQ(state.live.chord.AccompanimentRunning, 0) << name;
        for (std::uint32_t key : chord) live.HandleMidiInput(key);
        EXPECT_TRUE(playing()) << name;
        EXPECT_EQ(state.live.chord.AccompanimentRunning, 1) << name;
        // Masking to the low 16 bits drops the velocity byte, so each key is sent again as a
        // velocity-0 note-on, a release; the chord is let go before the next stop.
        for (std::uint32_t key : chord) live.HandleMidiInput(key & 0x00FFFF);  // released
    }
}

TEST_F(OrchestraPage, AThruClashStopsPlayingWithItsBox) {
    // The strings on channel 3, the THRU channel, make the first drum step refuse to play: one
    // ERROR box, the accompaniment and engine stopped, the players silenced.
    state.live.parts.PartChannels[2] = 3;  // strings on the THRU channel
    pages.DrumTab->DrumStartButtonClick();
    live.DrumStep(1);
    const auto boxes = dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, accompaniment::kThruClashText);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Exclamation);
    EXPECT_EQ(state.live.chord.AccompanimentRunning, 0);
    EXPECT_EQ(state.live.players.Silenced, 1);
    EXPECT_EQ(link.engine.snapshot().running, 0);
}

TEST_F(OrchestraPage, FourPartsComeBackAfterSaveNewAndOpen) {
    struct Write {
        int voice, row, column, key, range, volume, durationBar;
    };
    // Ten writes over the four voices, reaching cells (1, 1) and (8, 32). A step stores {key + 12
    // × range + 8, volume, (100 − bar) × 100}: the first write gives {60, 100, 1000}, and the
    // strings' bar 0 gives duration 10000.
    const Write writes[] = {
        {1, 1, 1, 4, 4, 100, 90},  {1, 4, 17, 8, 4, 80, 70}, {1, 8, 32, 11, 4, 127, 99},  // piano
        {2, 2, 5, 4, 5, 60, 40},   {2, 7, 30, 1, 3, 33, 0},                               // strings
        {3, 1, 9, 11, 4, 110, 97}, {3, 5, 12, 3, 5, 20, 50},                              // brass
        {4, 1, 1, 4, 2, 90, 95},   {4, 3, 1, 9, 2, 70, 80},  {4, 8, 31, 11, 2, 127, 60},  // bass
    };
    int selected = 0;
    for (const Write& w : writes) {
        // A part is selected only when the voice changes, since the writes are grouped by voice.
        if (w.voice != selected) selectPart(selected = w.voice);
        pen(w.key, w.range);
        page->VolumeBar1->setValue(w.volume);
        page->DurationBar1->setValue(w.durationBar);
        page->InstButton(w.row, w.column)->click();
    }
    for (const Write& w : writes) {
        const auto i = static_cast<std::size_t>(accompaniment::GridIndex(w.row, w.column));
        const PartStep written{w.key + 12 * w.range + 8, w.volume, (100 - w.durationBar) * 100};
        ASSERT_EQ(parts.PartSteps[static_cast<std::size_t>(w.voice - 1)][i], written) << w.voice << " " << i;
    }
    const Tables written = parts.PartSteps;

    // Save with a scripted file clears Modified, so NEW then empties the parts without a question,
    // and Open reads them back.
    dialogs.scriptFile(tarn("four.QTR"));
    page->SaveBtn->click();
    ASSERT_EQ(state.drums.Modified, 0);
    page->NewAll->click();
    ASSERT_FALSE(accompaniment::PartsHaveNotes(parts));
    dialogs.scriptFile(tarn("four.QTR"));
    page->SpeedButton2->click();

    EXPECT_EQ(parts.PartSteps, written) << "every note, velocity and duration of the four parts";
    EXPECT_EQ(parts.CurrentPart, 1);
    EXPECT_EQ(state.drums.Modified, 0);
    EXPECT_EQ(page->PartLabel[0]->colour(), QColor(255, 0, 0));
    // After an open the piano is current and lit; each other voice is selected in turn, and its
    // grid and buttons are compared cell by cell with what was written.
    for (int voice = 1; voice <= 4; ++voice) {
        if (voice > 1) selectPart(voice);
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 32; ++c) {
                const auto i = static_cast<std::size_t>(accompaniment::GridIndex(r, c));
                const int note = written[static_cast<std::size_t>(voice - 1)][i].note;
                ASSERT_EQ(parts.GridNotes[i], note) << voice << ": " << r << "," << c;
                ASSERT_EQ(page->InstButton(r, c)->text(), QString::number(note))
                    << voice << ": " << r << "," << c;
            }
    }
}

TEST_F(OrchestraPage, AnOpenShowsThePartItReadAndWipesNone) {
    // The file's voice-0 channel 5 becomes the THRU channel on open, and its piano program 3 shows
    // in InstBox[0]. Cell (2, 1) is 32 + 1 = 33.
    app::ProgramState file;
    file.live.parts.PartSteps[0][33] = {62, 70, 400};
    file.live.parts.PartSteps[3][1] = {36, 90, 300};
    file.live.parts.PartChannels = {5, 0, 2, 1, 4};
    file.live.parts.PartPrograms = {0, 3, 49, 62, 34};
    writeFile(tarn("read.QTR"), file);

    // Editing the bass first sets Modified, so the "Save Changes?" box comes; the answer No lets
    // the open go on.
    selectPart(4);  // the bass, edited when the file comes
    pen(4, 3);
    page->InstButton(5, 5)->click();
    dialogs.scriptAnswer(platform::BoxAnswer::No);  // "Save Changes?"
    dialogs.scriptFile(tarn("read.QTR"));
    page->OpenBtn->click();
    EXPECT_EQ(parts.PartSteps, file.live.parts.PartSteps);
    EXPECT_EQ(parts.CurrentPart, 1);
    EXPECT_EQ(parts.GridNotes[33], 62);
    EXPECT_EQ(page->InstButton(2, 1)->text(), "62");
    EXPECT_EQ(page->InstButton(5, 5)->text(), "0");
    EXPECT_EQ(page->InstBox[0]->currentIndex(), 3);
    EXPECT_EQ(parts.ThruChannel, 5);
    EXPECT_EQ(page->ThruBox->currentIndex(), 5);
    // Editing goes on in the part shown; the others stay as read.
    pen(8, 4);
    page->InstButton(1, 2)->click();
    EXPECT_EQ(parts.PartSteps[0][2].note, 64);
    EXPECT_EQ(parts.PartSteps[0][33].note, 62);
    EXPECT_EQ(parts.PartSteps[3][1], (PartStep{36, 90, 300}));
}

TEST_F(OrchestraPage, ACancelledOpenOrSaveKeepsThePartsAndModified) {
    // Brass current, with C written at (1, 3) = step 3. After both cancelled dialogs the brass
    // stays current and loading is not left set.
    selectPart(3);
    pen(4, 4);
    page->InstButton(1, 3)->click();
    const Tables before = parts.PartSteps;
    page->OpenBtn->click();  // "Save Changes?" answered No, then the dialog cancelled
    EXPECT_EQ(parts.PartSteps, before);
    EXPECT_EQ(parts.CurrentPart, 3);
    EXPECT_EQ(parts.GridNotes[3], 60);
    EXPECT_EQ(state.drums.Modified, 1);
    EXPECT_EQ(state.file.LoadingArrangement, 0);
    page->SaveBtn->click();  // cancelled
    EXPECT_EQ(state.drums.Modified, 1);
}

TEST_F(OrchestraPage, MergeTakesTheDrumsAndKeepsThePartSettings) {
    app::ProgramState file;
    file.drums.DrumPattern[1][9] = 100;
    file.live.parts.PartSteps[0][1] = {72, 90, 300};
    writeFile(tarn("drums.QTR"), file);

    // Before the merge: a C at (1, 1), strings program 20, brass channel 7, OctaveBox[3] at index
    // 0 (offset +24), THRU octave 1. MERGE DRUMS reads only the file's drum pattern, so all of
    // these stay, and so do the grid and the piano's step 1.
    pen(4, 4);
    page->InstButton(1, 1)->click();
    choose(page->InstBox[1], 20);
    choose(page->InstChan[2], 7);
    choose(page->OctaveBox[3], 0);
    page->OctaveUp->click();
    const auto programs = parts.PartPrograms;
    const auto channels = parts.PartChannels;
    const auto notes = parts.GridNotes;
    dialogs.scriptAnswer(platform::BoxAnswer::No);
    dialogs.scriptFile(tarn("drums.QTR"));
    page->MergeDrumsButton->click();
    EXPECT_EQ(cell(1, 9), 100);
    EXPECT_EQ(parts.PartPrograms, programs);
    EXPECT_EQ(parts.PartChannels, channels);
    EXPECT_EQ(parts.PartOctaveOffsets[3], 24);
    EXPECT_EQ(parts.ThruOctave, 1);
    EXPECT_EQ(parts.ThruTranspose, 12);
    EXPECT_EQ(parts.GridNotes, notes);
    EXPECT_EQ(parts.PartSteps[0][1].note, 60) << "the parts are not read";
    EXPECT_EQ(page->InstBox[1]->currentIndex(), 20);
    EXPECT_EQ(page->InstChan[2]->currentIndex(), 7);
    EXPECT_EQ(page->OctaveBox[3]->currentIndex(), 0);
    EXPECT_EQ(page->OctavePanel->text(), "1");
    EXPECT_EQ(state.file.MergingDrums, 0);
}

TEST_F(OrchestraPage, NavigationStopsPlaying) {
    // MainButton goes to the setup page (page code "ST") and DRUMTAB to the drum tab ("DT"); both
    // stop playing and hide this page.
    pages.DrumTab->DrumStartButtonClick();
    page->show();
    page->MainButton->click();
    EXPECT_FALSE(playing());
    EXPECT_EQ(state.live.chord.AccompanimentRunning, 0);
    EXPECT_EQ(state.shell.PageCode, "ST");
    EXPECT_TRUE(pages.QuintoraForm->isVisible());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(state.devices.MidiOutIsOpen, 1) << "THRU keys sound on the setup page";

    pages.DrumTab->DrumStartButtonClick();
    page->show();
    page->DRUMTAB->click();
    EXPECT_FALSE(playing());
    EXPECT_EQ(state.shell.PageCode, "DT");
    EXPECT_TRUE(pages.DrumTab->isVisible());
    EXPECT_FALSE(page->isVisible());
}

// Every page action while the parts sound: what went out ends every note it started. The
// strings' note has no duration: only a stop, the emptying of the parts or the strings' next
// note may end it.
TEST_F(OrchestraPage, NoNoteSoundsOnAfterAPageActionWhilePlaying) {
    app::ProgramState file;
    // A drum pattern for open and merge to read while the parts sound.
    file.drums.DrumPattern[3][9] = 100;
    writeFile(tarn("other.QTR"), file);
    struct Case {
        const char* name;
        std::function<void()> action;
        Strings sounding;  // held by design when the action is done
    };
    const Case cases[] = {
        {"part change", [&] { choose(page->InstBox[1], 41); }, {}},
        {"label", [&] { selectPart(4); }, {}},
        {"channel change", [&] { choose(page->InstChan[1], 8); }, {}},
        {"octave change", [&] { choose(page->OctaveBox[1], 1); }, {}},
        {"NEW", [&] { page->NewAll->click(); }, {}},
        {"open",
         [&] {
             dialogs.scriptFile(tarn("other.QTR"));
             page->SpeedButton2->click();
         },
         {}},
        {"merge",
         [&] {
             dialogs.scriptFile(tarn("other.QTR"));
             page->MergeDrumsButton->click();
         },
         {}},
        {"setup", [&] { page->MainButton->click(); }, {}},
        {"transpose", [&] { page->Transposeup->click(); }, {"2:64"}},  // last: its note goes on below
    };
    // Each case restores the channels and notes: piano 60 and 62 timed at 250 ms, strings 64
    // untimed, bass 36 timed at 400 ms. It starts playing and plays step 1 before the action.
    for (const Case& c : cases) {
        parts.PartChannels = {3, 0, 2, 1, 4};
        parts.PartSteps[0][1] = {60, 90, 250};
        parts.PartSteps[1][1] = {64, 90, 0};
        parts.PartSteps[3][1] = {36, 90, 400};
        parts.PartSteps[0][2] = {62, 90, 250};
        state.drums.Modified = 0;
        platform.output->clear();
        pages.DrumTab->DrumStartButtonClick();
        live.DrumStep(1);
        c.action();
        // fireTimers then releases every timed note left, so only untimed notes, or notes started
        // and never ended, remain.
        live.DrumStep(2);  // a step already on its way
        fireTimers();
        EXPECT_EQ(unendedNotes(sent()), c.sounding) << c.name;
    }
    // The strings' next note ends the one sounded before the transposition.
    live.DrumStep(1);
    fireTimers();
    // "2:65" is now held by design, as "2:64" was before it.
    EXPECT_EQ(unendedNotes(sent()), Strings{"2:65"});
}

}  // namespace
