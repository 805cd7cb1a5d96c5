#pragma once
// Leaving a page for another, as one named operation per road: the stops each road takes, the
// page code the help reads, and which page is shown and hidden, in their order. The pages' own
// handlers call these; the pages themselves come in through PageShow, which the program's page
// set carries out (a page not made, or already released, does nothing). User-interface thread.

#include "common/midi_devices.h"
#include "common/page_code.h"
#include "common/program_wide.h"
#include "drums/drum_pattern.h"
#include "drums/transport.h"

namespace app {

enum class Page { Setup, Player, DrumTab, DrumGrid, DrumList, Accompaniment };

// The pages' side of the moves.
class PageShow {
  public:
    virtual ~PageShow() = default;
    // The drum grid is shown with its rows built afresh; the player page sits in the setup page.
    virtual void Show(Page page) = 0;
    virtual void Hide(Page page) = 0;
    // The accompaniment page's STOP: its notes silenced, its key buttons and bar caption to rest,
    // the engine stopped three times.
    virtual void StopAccompanimentPage() = 0;
    // The drum tab's beat lights to rest.
    virtual void ResetBeatLights() = 0;
    // The setup page's COMBO: its device choices closed, the player stopped, on to the
    // accompaniment page.
    virtual void LeaveSetupForAccompaniment() = 0;
};

class PageMoves {
  public:
    PageMoves(common::ShellState& shell, drums::DrumOps& drums, drums::Transport& transport,
              common::MidiDevices& devices, PageShow& pages);

    // The end of start-up: the setup page active and shown (the player page, still being made,
    // shows itself in it).
    void StartOnSetup();

    // From the accompaniment page. Both stop it and the drums first; nothing may play on while
    // the setup page is shown, so that road stops the engine three times more once it is up,
    // and THRU keys go on sounding there: the output is opened again at once.
    void AccompanimentToSetup();
    void AccompanimentToDrumTab();

    // From the drum tab. SETUP stops with the transport, then three times more; the grid lets
    // playing go on; COMBO stops with the transport.
    void DrumTabToSetup();
    void DrumTabToGrid();
    void DrumTabToAccompaniment();
    // DRUM LIST: the dialog the drum tab made and reset is shown.
    void OpenDrumList();

    // From the drum grid (playing goes on but for SETUP, which stops it with the transport).
    void GridToDrumTab();
    void GridToSetup();
    void GridToAccompaniment();

    // The DRUM LIST dialog goes; DrumListToDrumTab shows the drum tab after it.
    void LeaveDrumList();
    void DrumListToDrumTab();

  private:
    common::ShellState& shell_;
    drums::DrumOps& drums_;
    drums::Transport& transport_;
    common::MidiDevices& devices_;
    PageShow& pages_;
};

}  // namespace app
