/*
 * Forwards each live-playing event to the page that shows it. The accompaniment page takes start,
 * stop, beat, instrument and note buttons, and the note display takes played notes. The drum tab
 * takes beat lights and the drum step, and the setup page takes panic. A call whose page does not
 * exist does nothing.
 */
#include "app/pages/live_pages.h"

#include "accompaniment/pages/orchestra_form.h"
#include "app/pages/accompany_form.h"
#include "app/pages/quintora_form.h"
#include "drums/pages/drum_tab.h"

namespace app {

void LivePages::StartPlaying() {
    if (pages_.OrchestraForm) pages_.OrchestraForm->DrumStartButtonClick();
}

void LivePages::StopPlaying() {
    if (pages_.OrchestraForm) pages_.OrchestraForm->StopPlaying();
}

void LivePages::Panic() {
    if (pages_.QuintoraForm) pages_.QuintoraForm->PanicBtnClick();
}

void LivePages::ShowBeat(bool blue) {
    if (pages_.OrchestraForm) pages_.OrchestraForm->ShowBeat(blue);
}

void LivePages::ShowPlayedNote(int key, int pitchClass, int velocity, int channel) {
    if (pages_.AccompanyForm) pages_.AccompanyForm->ShowPlayedNote(key, pitchClass, velocity, channel);
}

void LivePages::ShowCurrentInstrument(int program) {
    if (pages_.OrchestraForm) pages_.OrchestraForm->ShowCurrentInstrument(program);
}

// Both resets need the accompaniment page, since the bar display lives on it; without that page
// neither runs.
void LivePages::RestNoteButtons() {
    if (!pages_.OrchestraForm) return;
    pages_.OrchestraForm->ResetNoteButtonColours();
    pages_.OrchestraForm->WhichBar->setText("0");
}

void LivePages::ResetBeatLights() {
    if (pages_.DrumTab) pages_.DrumTab->ResetBeatLights();
}

void LivePages::ShowDrumStep(int step) {
    if (pages_.DrumTab) pages_.DrumTab->ShowDrumPosition(step);
}

}  // namespace app
