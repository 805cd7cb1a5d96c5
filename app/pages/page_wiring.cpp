/*
 * Builds the ShellContext, which splits the program state into each page family's context, and
 * creates the pages in a set order. Make creates a page only when its pointer is null, so a page
 * already placed there is kept. The setup page comes before the player page, which is placed in
 * the setup page's player area. The keyboard input is pointed at live playing before the
 * accompaniment page is made.
 */
#include "app/pages/page_wiring.h"

#include "accompaniment/pages/orchestra_form.h"
#include "app/pages/accompany_form.h"
#include "app/pages/quintora_form.h"
#include "app/pages/splash_screens.h"
#include "drums/pages/drum_tab.h"
#include "drums/pages/drums_grid.h"
#include "import/pages/converting.h"
#include "import/pages/inst_list_form.h"
#include "player/pages/midi_form.h"

namespace app {

namespace {

// Forwards args to the page's constructor. The QPointer becomes null again if the page is deleted
// elsewhere, and a later Make would then create a new page.
template <typename Page, typename... Args>
void Make(QPointer<Page>& page, Args&&... args) {
    if (!page) page = new Page(std::forward<Args>(args)...);
}

}  // namespace

// Each family context gets *this as its shared block plus only its own slices of the state. For
// example, the orchestra context gets the drum, live and orchestra state and the file's two
// loading flags.
ShellContext::ShellContext(ProgramState& state, common::EngineLink& engine, platform::DialogService& dialogs,
                           common::MidiDevices& devices, drums::DrumOps& drums, drums::Transport& transport,
                           SaveOffer& save, ui::Navigator& navigator, platform::Launcher& launcher,
                           LivePlaying& live, PageMoves& moves, Pages& pages)
    : ui::ProgramContext{state, engine,    dialogs,  devices, drums, transport,
                         save,  navigator, launcher, live,    moves},
      state(state),
      pages(pages),
      drumContext{{*this}, {state.drums, state.grid}},
      orchestraContext{
          {*this},
          {state.drums, state.live, state.orchestra, state.file.LoadingArrangement, state.file.MergingDrums}},
      importContext{{*this}, {state.import, state.drums, state.live}} {}

void CreatePages(ShellContext& context, PageNavigator& navigator, std::function<void()> onExit) {
    Pages& pages = context.pages;
    navigator.Attach(context);
    Make(pages.QuintoraForm, context);
    pages.QuintoraForm->onExit = std::move(onExit);
    Make(pages.DrumsGrid, context.drumContext, pages);
    Make(pages.DrumTab, context.drumContext, pages);
    // The keyboard's messages go to live playing from the input's first open on, which the
    // accompaniment page's creation makes.
    context.devices.setInputWindow(context.live.window());
    Make(pages.OrchestraForm, context.orchestraContext);
    Make(pages.MidiForm, context, pages.QuintoraForm->playerArea());
    Make(pages.AccompanyForm, context);
    Make(pages.Converting, context.importContext, pages);
    Make(pages.InstListForm, pages);
    // Menu keys are shared only with these four pages; the player page and the import pages are
    // not given them here.
    for (QWidget* page :
         {static_cast<QWidget*>(pages.DrumsGrid), static_cast<QWidget*>(pages.DrumTab),
          static_cast<QWidget*>(pages.OrchestraForm), static_cast<QWidget*>(pages.AccompanyForm)})
        pages.QuintoraForm->ShareMenuKeys(page);
}

// Deleting through data() of a null pointer does nothing, so pages already gone are skipped, and
// each QPointer clears itself when its page is deleted.
void DeletePages(Pages& pages) {
    delete pages.EndSplash.data();
    delete pages.MidiSplash.data();
    delete pages.InstListForm.data();
    delete pages.Converting.data();
    delete pages.AccompanyForm.data();
    delete pages.MidiForm.data();
    delete pages.OrchestraForm.data();
    delete pages.DrumTab.data();
    delete pages.DrumsGrid.data();
    delete pages.QuintoraForm.data();
}

}  // namespace app
