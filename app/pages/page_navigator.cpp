/*
 * Carries out navigation and shortcut requests from the program and the page moves on the current
 * page set, skipping any page that does not exist. Attach must run first. It stores the context
 * that CloseStartSplash and OpenImport need and builds the FormArrangementPages that Arrangement
 * returns, so Arrangement must not be called before Attach. Show and Hide map each Page value to
 * its pointer through pageOf.
 */
#include "app/pages/page_navigator.h"

#include "accompaniment/pages/orchestra_form.h"
#include "app/pages/accompany_form.h"
#include "app/pages/quintora_form.h"
#include "app/pages/splash_screens.h"
#include "common/folders.h"
#include "drums/pages/change_drum.h"
#include "drums/pages/drum_tab.h"
#include "drums/pages/drums_grid.h"
#include "import/pages/converting.h"
#include "import/pages/inst_list_form.h"
#include "player/pages/midi_form.h"

namespace app {

PageNavigator::~PageNavigator() = default;

// Calling it again replaces the arrangement pages object with one over the new context.
void PageNavigator::Attach(ShellContext& context) {
    context_ = &context;
    arrangement_ = std::make_unique<FormArrangementPages>(context);
}

void PageNavigator::LeaveSetupForAccompaniment() {
    if (pages_.QuintoraForm) pages_.QuintoraForm->ComboButtonClick();
}

void PageNavigator::SetPanicShortcut(const QKeySequence& keys) {
    if (pages_.QuintoraForm) pages_.QuintoraForm->PANIC1->setShortcut(keys);
}

void PageNavigator::SetHelpShortcut(const QKeySequence& keys) {
    if (pages_.QuintoraForm) pages_.QuintoraForm->Search->setShortcut(keys);
}

void PageNavigator::Panic() {
    if (pages_.QuintoraForm) pages_.QuintoraForm->PanicBtnClick();
}

// False without a setup page; otherwise the setup page's own result is returned.
bool PageNavigator::OpenArrangement() {
    return pages_.QuintoraForm && pages_.QuintoraForm->OpenItemClick();
}

bool PageNavigator::SaveArrangement() {
    return pages_.QuintoraForm && pages_.QuintoraForm->SaveItemClick();
}

void PageNavigator::CloseStartSplash() {
    if (context_) app::CloseStartSplash(*context_);
}

void PageNavigator::StartDrums() {
    if (pages_.DrumTab) pages_.DrumTab->DrumStartButtonClick();
}

void PageNavigator::StopDrums() {
    if (pages_.DrumTab) pages_.DrumTab->DrumStopButtonClick();
}

void PageNavigator::ToggleTimeSignature() {
    if (pages_.DrumTab) pages_.DrumTab->ToggleTimeSignature();
}

void PageNavigator::ImportFromMidi() {
    if (pages_.DrumTab) pages_.DrumTab->MidiExtractClick();
}

void PageNavigator::OpenImport() {
    if (!context_) return;
    // A fresh pair of import pages for each import; the earlier pair goes. A running import
    // keeps its pages and is shown again.
    if (!context_->state.import.split.ImportRunning || !pages_.Converting) {
        // Deferred deletion lets each old page finish any event it is handling before it goes,
        // while its pointer is replaced at once below.
        if (pages_.Converting) pages_.Converting->deleteLater();
        if (pages_.InstListForm) pages_.InstListForm->deleteLater();
        pages_.Converting = new midiimport::TConverting(context_->importContext, pages_);
        pages_.InstListForm = new midiimport::TInstListForm(pages_);
        common::GoToUserFolder();
    }
    // Runs in both branches, so a running import's existing page is brought to the front as well.
    pages_.Converting->show();
    pages_.Converting->raise();
}

void PageNavigator::RefreshAccompanimentPage() {
    if (pages_.OrchestraForm) pages_.OrchestraForm->RefreshOrchestraForm();
}

void PageNavigator::ShowAccompanimentBar(const QString& bar) {
    if (pages_.OrchestraForm) pages_.OrchestraForm->WhichBar->setText(bar);
}

// The accompaniment page's stop is preferred, and the drum tab's is used only when there is no
// accompaniment page.
void PageNavigator::StopPlaying() {
    if (pages_.OrchestraForm)
        pages_.OrchestraForm->DrumStopButtonClick();
    else if (pages_.DrumTab)
        pages_.DrumTab->DrumStopButtonClick();
}

// Same preference as StopPlaying: the drum tab starts only when the accompaniment page does not
// exist.
void PageNavigator::StartPlaying() {
    if (pages_.OrchestraForm)
        pages_.OrchestraForm->DrumStartButtonClick();
    else if (pages_.DrumTab)
        pages_.DrumTab->DrumStartButtonClick();
}

void PageNavigator::NewAll() {
    if (pages_.OrchestraForm) pages_.OrchestraForm->NewAllClick();
}

void PageNavigator::ReselectCurrentPart() {
    if (pages_.OrchestraForm) pages_.OrchestraForm->ReselectCurrentPart();
}

ArrangementPages& PageNavigator::Arrangement() {
    return *arrangement_;
}

namespace {

// The result is null when that page has not been made or was released, and for a value outside the
// switch. Page::DrumList maps to the ChangeDrum page.
QWidget* pageOf(Pages& pages, Page page) {
    switch (page) {
        case Page::Setup:
            return pages.QuintoraForm;
        case Page::Player:
            return pages.MidiForm;
        case Page::DrumTab:
            return pages.DrumTab;
        case Page::DrumGrid:
            return pages.DrumsGrid;
        case Page::DrumList:
            return pages.ChangeDrum;
        case Page::Accompaniment:
            return pages.OrchestraForm;
    }
    return nullptr;
}

}  // namespace

void PageNavigator::Show(Page page) {
    // The grid's rows are rebuilt on each Show of the grid, even when it is already visible.
    if (page == Page::DrumGrid && pages_.DrumsGrid) pages_.DrumsGrid->RebuildGridRows();
    if (QWidget* w = pageOf(pages_, page)) w->show();
}

// Hiding a page that does not exist does nothing.
void PageNavigator::Hide(Page page) {
    if (QWidget* w = pageOf(pages_, page)) w->hide();
}

void PageNavigator::StopAccompanimentPage() {
    if (pages_.OrchestraForm) pages_.OrchestraForm->DrumStopButtonClick();
}

void PageNavigator::ResetBeatLights() {
    if (pages_.DrumTab) pages_.DrumTab->ResetBeatLights();
}

}  // namespace app
