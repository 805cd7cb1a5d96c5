// The moves between the pages without Qt: for each road, the stops, the page code the help reads
// and the pages shown and hidden, in their order.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drums/drum_pattern.h"
#include "drums/transport.h"
#include "program/page_moves.h"
#include "tests/app/support/program_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Gives the word each page is noted by in the steps; "?" is reached only for a value outside the
// six pages the switch names.
const char* nameOf(app::Page page) {
    switch (page) {
        case app::Page::Setup:
            return "setup";
        case app::Page::Player:
            return "player";
        case app::Page::DrumTab:
            return "drum tab";
        case app::Page::DrumGrid:
            return "grid";
        case app::Page::DrumList:
            return "drum list";
        case app::Page::Accompaniment:
            return "accompaniment";
    }
    return "?";
}

// The pages and the drums' listener, noting every step into one list with the page code then.
class Steps final : public app::PageShow, public drums::PlayingListener {
  public:
    // The drums' listener calls go on to `flags` (the fixture's listener), so its flags keep their
    // state while the stops are noted here too.
    Steps(drums::PlayingListener& flags, common::ShellState& shell) : flags_(flags), shell_(shell) {}
    Strings steps;

    void Show(app::Page page) override { note(std::string("show ") + nameOf(page)); }
    void Hide(app::Page page) override { note(std::string("hide ") + nameOf(page)); }
    void StopAccompanimentPage() override { note("accompaniment stop"); }
    void ResetBeatLights() override { note("beat lights"); }
    void LeaveSetupForAccompaniment() override { note("setup COMBO"); }

    // Start notices only pass on; no case expects a step for them.
    void PlayStarting() override { flags_.PlayStarting(); }
    void PlayStarted() override { flags_.PlayStarted(); }
    // Passed on first, then noted, so the note carries the page code as it stands once the
    // listener has been told.
    void PlayStopping() override {
        flags_.PlayStopping();
        note("transport stop");
    }
    void EngineStopped() override {
        flags_.EngineStopped();
        note("engine stop");
    }

  private:
    // The page code is read at each note, so a case sees when a move set it: "engine stop XX" was
    // noted before the move wrote its own code, "engine stop ST" after.
    void note(std::string step) { steps.push_back(step + " " + shell_.PageCode); }
    drums::PlayingListener& flags_;
    common::ShellState& shell_;
};

class PageMoves : public testsupport::ProgramFixture {
  protected:
    // The output is opened once for the fixture; the test on leaving the accompaniment then checks
    // that the move leaves it open.
    PageMoves() { devices.OpenMidiOut(); }
    // Members are built in declaration order: `pages` must exist before `drums` and `transport`,
    // which keep it, and `moves` needs all three.
    Steps pages{listener, state.shell};
    drums::DrumOps drums{state.drums, state.Engine, link, pages};
    drums::Transport transport{state.drums, state.transport, state.Engine, link, devices, drums, pages};
    app::PageMoves moves{state.shell, drums, transport, devices, pages};
};

// One road: the move to make, the steps it must note in order, and the page code it must leave.
struct MoveCase {
    const char* name;
    std::function<void(app::PageMoves&)> move;
    Strings steps;  // each with the page code at that step
    const char* pageCode;
};

TEST_F(PageMoves, EachRoadStopsMarksShowsAndHidesInItsOrder) {
    // Each transport stop notes "engine stop" three times; `stops` writes those three with the
    // code they are noted under.
    const Strings engineThrice = {"engine stop", "engine stop", "engine stop"};
    const auto stops = [&](const char* code) {
        Strings s;
        for (const std::string& e : engineThrice) s.push_back(e + " " + code);
        return s;
    };
    // Concatenates the groups in the order given, so a case reads as its road's stages.
    const auto join = [](std::initializer_list<Strings> parts) {
        Strings all;
        for (const Strings& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Two roads share their end but not their order: drum tab to setup stops before showing setup,
    // with the code already DT for the second round of stops; grid to setup changes the pages
    // first and stops last.
    const MoveCase cases[] = {
        {"start-up", [](app::PageMoves& m) { m.StartOnSetup(); }, {"show setup XX"}, "ST"},
        {"accompaniment to setup", [](app::PageMoves& m) { m.AccompanimentToSetup(); },
         join({{"accompaniment stop XX", "transport stop XX"},
               stops("XX"),
               {"show setup ST", "show player ST", "hide accompaniment ST"},
               stops("ST")}),
         "ST"},
        {"accompaniment to drum tab", [](app::PageMoves& m) { m.AccompanimentToDrumTab(); },
         join({{"accompaniment stop XX", "transport stop XX"},
               stops("XX"),
               {"show drum tab DT", "hide accompaniment DT"}}),
         "DT"},
        {"drum tab to setup: the help reads where it came from",
         [](app::PageMoves& m) { m.DrumTabToSetup(); },
         join({{"transport stop XX"},
               stops("XX"),
               stops("DT"),
               {"show setup DT", "hide drum tab DT", "show player DT", "beat lights DT"}}),
         "DT"},
        {"drum tab to grid: playing goes on",
         [](app::PageMoves& m) { m.DrumTabToGrid(); },
         {"show grid DG", "hide drum tab DG"},
         "DG"},
        {"drum tab to accompaniment", [](app::PageMoves& m) { m.DrumTabToAccompaniment(); },
         join({{"transport stop XX"}, stops("XX"), {"show accompaniment DT", "hide drum tab DT"}}), "DT"},
        {"drum list", [](app::PageMoves& m) { m.OpenDrumList(); }, {"show drum list DT"}, "DT"},
        {"grid to drum tab",
         [](app::PageMoves& m) { m.GridToDrumTab(); },
         {"show drum tab DT", "hide grid DT", "beat lights DT"},
         "DT"},
        {"grid to setup: stops after the pages changed", [](app::PageMoves& m) { m.GridToSetup(); },
         join({{"show setup DT", "hide grid DT", "show player DT", "beat lights DT", "transport stop DT"},
               stops("DT")}),
         "DT"},
        {"grid to accompaniment",
         [](app::PageMoves& m) { m.GridToAccompaniment(); },
         {"setup COMBO CO", "hide grid CO"},
         "CO"},
        {"drum list to drum tab",
         [](app::PageMoves& m) { m.DrumListToDrumTab(); },
         {"hide drum list DT", "show drum tab DT"},
         "DT"},
        {"drum list's CHANGE", [](app::PageMoves& m) { m.LeaveDrumList(); }, {"hide drum list DT"}, "DT"},
    };
    // All cases run on one fixture in turn; only the page code, reset to "XX", and the noted steps
    // start afresh for each.
    for (const MoveCase& c : cases) {
        state.shell.PageCode = "XX";
        pages.steps.clear();
        c.move(moves);
        EXPECT_EQ(pages.steps, c.steps) << c.name;
        EXPECT_EQ(state.shell.PageCode, c.pageCode) << c.name;
    }
}

TEST_F(PageMoves, LeavingTheAccompanimentForSetupLeavesTheOutputOpenForThruKeys) {
    // Started with no window, as the accompaniment's engine would run, so the move has something
    // to stop.
    transport.Start(nullptr);
    ASSERT_EQ(link.engine.snapshot().running, 1u);
    moves.AccompanimentToSetup();
    EXPECT_EQ(link.engine.snapshot().running, 0u);
    EXPECT_EQ(state.live.chord.AccompanimentRunning, 0);
    const Strings after = link.journal();
    // "cmd 246" is the last command in the link's journal; with the output still marked open
    // afterwards, THRU keys can go on sounding on the setup page.
    EXPECT_EQ(after.back(), "cmd 246") << "the last of the stops; nothing closes the output after it";
    EXPECT_EQ(state.devices.MidiOutIsOpen, 1);
}

}  // namespace
