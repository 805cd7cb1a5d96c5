#pragma once
// The program's pages over a fresh program state, a test engine and scripted dialogs, made and
// wired by the program's own page wiring.

#include <memory>

#include "accompaniment/pages/orchestra_form.h"
#include "app/pages/accompany_form.h"
#include "app/pages/live_pages.h"
#include "app/pages/page_navigator.h"
#include "app/pages/pages.h"
#include "app/pages/quintora_form.h"
#include "app/pages/setup_page_save.h"
#include "drums/pages/drum_tab.h"
#include "drums/pages/drums_grid.h"
#include "import/pages/converting.h"
#include "import/pages/inst_list_form.h"
#include "platform/testing/launch_log.h"
#include "player/pages/midi_form.h"
#include "tests/app/support/program_fixture.h"

namespace testsupport {

class PagesRig : public ProgramFixture {
  protected:
    PagesRig();
    ~PagesRig() override;

    app::Pages pages;
    app::LivePages livePages{pages};
    // The drums' listener, as the program's.
    app::LivePlaying live{state.live, state.Engine.DrumChannel, state.drums.WaltzMode, link, dialogs,
                          livePages};
    drums::DrumOps ops{state.drums, state.Engine, link, live};
    drums::Transport transport{state.drums, state.transport, state.Engine, link, devices, ops, live};
    app::SetupPageSave pageSave{pages};
    app::SaveOffer save{state.drums, state.live.parts, dialogs, pageSave};
    app::PageNavigator navigator{pages};
    platform::testing::LaunchLog launcher;
    app::PageMoves moves{state.shell, ops, transport, devices, navigator};
    app::ShellContext context{state, link,      dialogs,  devices, ops,   transport,
                              save,  navigator, launcher, live,    moves, pages};
    // Makes and wires the pages as start-up does (a page the test made first is kept); the rig
    // deletes what is left.
    void createPages();
};

}  // namespace testsupport
