#pragma once
// The "Save Changes?" offer of exit, open and NEW, and the test for an arrangement worth saving.
// It needs the drums (their cells and Modified) and the parts, nothing else of the program.
// User-interface thread only.

#include "accompaniment/part_data.h"
#include "drums/drum_state.h"
#include "platform/dialogs.h"

namespace app {

// True when any drum cell of steps and drums 0..255 holds a hit, or any part step or cell of
// the orchestra page's edit grid holds a note.
bool ArrangementHasData(const drums::DrumState& drums, const accompaniment::PartData& parts);

// The arrangement writer the offer saves through (the program's File | Save, with its dialog):
// true when the arrangement reached its file.
class ArrangementWriter {
  public:
    virtual bool SaveArrangement() = 0;

  protected:
    ~ArrangementWriter() = default;
};

class SaveOffer {
  public:
    SaveOffer(drums::DrumState& drums, const accompaniment::PartData& parts, platform::DialogService& dialogs,
              ArrangementWriter& writer)
        : drums_(drums), parts_(parts), dialogs_(dialogs), writer_(writer) {}

    // When Modified is 1 and the arrangement has data, asks "Save Changes?" (caption
    // "Confimation", Yes/No, question icon) in a box owned by `owner`. Yes saves and clears
    // Modified when the save succeeded; No leaves everything as it is. Returns false when the
    // step the offer guards must not go on, so that the caller about to discard the arrangement
    // keeps it, with Modified as it was: Yes was answered and nothing was saved, or the question
    // was not answered (the box forced shut).
    bool Offer(const void* owner);

  private:
    drums::DrumState& drums_;
    const accompaniment::PartData& parts_;
    platform::DialogService& dialogs_;
    ArrangementWriter& writer_;
};

}  // namespace app
