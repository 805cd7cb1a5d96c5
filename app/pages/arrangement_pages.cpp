/*
 * Carries out the arrangement's page requests on the pages of the shared context, each reaching
 * its page only when that page exists. Where a page is missing, some calls do nothing while others
 * fall back to the program state or services. newDrums goes through the save offer and the drum
 * operations, partPanBars reads the stored part pans, and barsPosition and applyBars work from the
 * stored bar count. Values pushed to the accompaniment page are written both to the form's ops
 * controls and to its widgets. Signals are blocked on the tempo bar and pan bars while they are
 * set.
 */
#include "app/pages/arrangement_pages.h"

#include <QSignalBlocker>

#include "accompaniment/pages/orchestra_form.h"
#include "app/pages/quintora_form.h"
#include "drums/pages/drum_tab.h"
#include "player/pages/midi_form.h"

namespace app {

// False when the setup page does not exist, so a released page counts as hidden.
bool FormArrangementPages::setupPageVisible() {
    return context_.pages.QuintoraForm && context_.pages.QuintoraForm->isVisible();
}

void FormArrangementPages::showPlayerPage() {
    if (context_.pages.MidiForm) context_.pages.MidiForm->show();
}

void FormArrangementPages::stopPlayer() {
    if (context_.pages.MidiForm) context_.pages.MidiForm->StopPlayer();
}

// An opaque handle that is null when there is no setup page; newDrums passes it as the window
// argument of the save offer.
const void* FormArrangementPages::setupWindow() {
    return context_.pages.QuintoraForm.data();
}

void FormArrangementPages::panic() {
    if (context_.pages.QuintoraForm) context_.pages.QuintoraForm->PanicBtnClick();
}

// Without a drum tab the same work runs here. The save offer comes first, and only when it lets
// the work go on are the pattern and the engine's drums cleared.
bool FormArrangementPages::newDrums() {
    if (context_.pages.DrumTab) {
        context_.pages.DrumTab->NewDrumsClick();
        // NEW ends with Modified 0 whenever it emptied the pattern; a failed save or an unanswered
        // question keeps it at 1.
        return context_.state.drums.Modified == 0;
    }
    if (!context_.save.Offer(setupWindow())) return false;
    context_.drums.ClearPattern();
    context_.drums.ClearEngineDrums();
    return true;
}

void FormArrangementPages::resetOrchestra() {
    if (context_.pages.OrchestraForm) context_.pages.OrchestraForm->ResetOrchestra();
}

void FormArrangementPages::showFileName(const std::string& path) {
    if (context_.pages.OrchestraForm)
        context_.pages.OrchestraForm->FileNamePanel->setText(QString::fromStdString(path));
}

void FormArrangementPages::showTempo(int tempo) {
    drums::TDrumTab* tab = context_.pages.DrumTab;
    if (!tab) return;
    tab->TempoPanel->setText(QString::number(tempo));
    const QSignalBlocker quiet(tab->TempoBar);  // the tempo is already with the engine
    tab->TempoBar->setValue(tempo);
}

void FormArrangementPages::showSplitPoint(int splitPoint) {
    accompaniment::TOrchestraForm* form = context_.pages.OrchestraForm;
    if (!form) return;
    // The split point is kept as text in the form's controls as well as shown, so 60 becomes "60"
    // in both places.
    form->ops().controls.Panel6 = std::to_string(splitPoint);
    form->Panel6->setText(QString::number(splitPoint));
}

// Bar i maps to part i+1 of the stored pans, so PartPans[0] is never read. Without the
// accompaniment page the stored pans are returned instead of the bars' values.
std::array<int, 4> FormArrangementPages::partPanBars() {
    std::array<int, 4> bars{};
    for (std::size_t i = 0; i < 4; ++i)
        bars[i] = context_.pages.OrchestraForm ? context_.pages.OrchestraForm->PanBar[i]->value()
                                               : context_.state.live.parts.PartPans[i + 1];
    return bars;
}

void FormArrangementPages::showPartPans(const std::array<int, 4>& pans) {
    accompaniment::TOrchestraForm* form = context_.pages.OrchestraForm;
    if (!form) return;
    // The controls take the whole array before the bars move, and each bar's signals are blocked
    // only while that bar is set.
    form->ops().controls.PanBars = pans;
    for (std::size_t i = 0; i < 4; ++i) {
        const QSignalBlocker quiet(form->PanBar[i]);
        form->PanBar[i]->setValue(pans[i]);
    }
}

void FormArrangementPages::showThruChannel(int channel) {
    accompaniment::TOrchestraForm* form = context_.pages.OrchestraForm;
    // A channel outside 0..15 leaves both the controls and the box untouched, so 16 does nothing
    // at all.
    if (!form || channel < 0 || channel > 15) return;
    form->ops().controls.ThruBox = channel;
    form->ThruBox->setCurrentIndex(channel);  // sets the box only: its change handler is the user's
}

// With no drum tab the stored bar count is scaled by 100, the same scaling applyBars hands the
// transport; for example, 4 bars gives 400.
int FormArrangementPages::barsPosition() {
    return context_.pages.DrumTab ? context_.pages.DrumTab->NumBars1->value()
                                  : context_.state.drums.Bars * 100;
}

void FormArrangementPages::applyBars() {
    if (context_.pages.DrumTab)
        context_.pages.DrumTab->ApplyBars();
    else
        context_.transport.SetBars(context_.state.drums.Bars * 100);
}

void FormArrangementPages::reapplyTimeSignature() {
    if (context_.pages.DrumTab) context_.pages.DrumTab->ReapplyTimeSignature();
}

void FormArrangementPages::selectDrumTab(int drum) {
    if (context_.pages.DrumTab) context_.pages.DrumTab->SelectDrumTab(drum);
}

void FormArrangementPages::refreshOrchestra() {
    if (context_.pages.OrchestraForm) context_.pages.OrchestraForm->RefreshOrchestraForm();
}

}  // namespace app
