/*
 * Each road out of a page is a fixed sequence: stop what must not play on, set the page code, then
 * show and hide pages through PageShow. The roads into setup from the drum tab and the grid keep
 * the DrumTab code, not Setup.
 */
#include "program/page_moves.h"

namespace app {

using common::PageCode;
using common::SetPageCode;

PageMoves::PageMoves(common::ShellState& shell, drums::DrumOps& drums, drums::Transport& transport,
                     common::MidiDevices& devices, PageShow& pages)
    : shell_(shell), drums_(drums), transport_(transport), devices_(devices), pages_(pages) {}

void PageMoves::StartOnSetup() {
    // SetupPageActive stays 1 until SetupPageOps::leaveFor clears it; PANIC reads it to close the
    // device choices twice more.
    shell_.SetupPageActive = 1;
    pages_.Show(Page::Setup);
    SetPageCode(shell_, PageCode::Setup);
}

void PageMoves::AccompanimentToSetup() {
    // The accompaniment page's own stop comes before the transport's, so its notes are silenced
    // while its page is still shown.
    pages_.StopAccompanimentPage();
    transport_.Stop();
    SetPageCode(shell_, PageCode::Setup);
    pages_.Show(Page::Setup);
    pages_.Show(Page::Player);
    pages_.Hide(Page::Accompaniment);
    drums_.StopEngine();
    devices_.ReopenMidiOut();
}

void PageMoves::AccompanimentToDrumTab() {
    pages_.StopAccompanimentPage();
    transport_.Stop();
    SetPageCode(shell_, PageCode::DrumTab);
    pages_.Show(Page::DrumTab);
    pages_.Hide(Page::Accompaniment);
}

void PageMoves::DrumTabToSetup() {
    transport_.Stop();
    // The setup page's help reads where the user came from.
    SetPageCode(shell_, PageCode::DrumTab);
    drums_.StopEngine();
    pages_.Show(Page::Setup);
    pages_.Hide(Page::DrumTab);
    pages_.Show(Page::Player);
    pages_.ResetBeatLights();
}

void PageMoves::DrumTabToGrid() {
    SetPageCode(shell_, PageCode::DrumGrid);
    pages_.Show(Page::DrumGrid);
    pages_.Hide(Page::DrumTab);
}

void PageMoves::DrumTabToAccompaniment() {
    transport_.Stop();
    SetPageCode(shell_, PageCode::DrumTab);
    pages_.Show(Page::Accompaniment);
    pages_.Hide(Page::DrumTab);
}

void PageMoves::OpenDrumList() {
    // Nothing is hidden: the list opens over the drum tab, which stays shown, and LeaveDrumList
    // only hides the list again.
    SetPageCode(shell_, PageCode::DrumTab);
    pages_.Show(Page::DrumList);
}

void PageMoves::GridToDrumTab() {
    SetPageCode(shell_, PageCode::DrumTab);
    pages_.Show(Page::DrumTab);
    pages_.Hide(Page::DrumGrid);
    pages_.ResetBeatLights();
}

void PageMoves::GridToSetup() {
    SetPageCode(shell_, PageCode::DrumTab);
    pages_.Show(Page::Setup);
    pages_.Hide(Page::DrumGrid);
    pages_.Show(Page::Player);
    pages_.ResetBeatLights();
    // The transport stops last here, after the pages have changed, where DrumTabToSetup stops it
    // first.
    transport_.Stop();
}

void PageMoves::GridToAccompaniment() {
    SetPageCode(shell_, PageCode::Combo);
    pages_.LeaveSetupForAccompaniment();
    // The setup page's COMBO hides only the setup page; the grid goes too.
    pages_.Hide(Page::DrumGrid);
}

void PageMoves::LeaveDrumList() {
    SetPageCode(shell_, PageCode::DrumTab);
    pages_.Hide(Page::DrumList);
}

void PageMoves::DrumListToDrumTab() {
    // LeaveDrumList runs first, so the code is set and the list hidden before the tab shows.
    LeaveDrumList();
    pages_.Show(Page::DrumTab);
}

}  // namespace app
