/*
 * Offers to save before an arrangement is discarded, asking only when Modified is 1 and a drum
 * cell or part holds data.
 */
#include "program/save_offer.h"

namespace app {

bool ArrangementHasData(const drums::DrumState& drums, const accompaniment::PartData& parts) {
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d)
            if (drums.DrumPattern[static_cast<std::size_t>(s)][static_cast<std::size_t>(d)] > 0) return true;
    return accompaniment::PartsHaveNotes(parts);
}

bool SaveOffer::Offer(const void* owner) {
    if (drums_.Modified != 1 || !ArrangementHasData(drums_, parts_)) return true;
    const auto answer = dialogs_.messageBox(owner, "Save Changes?", "Confimation",
                                            platform::BoxButtons::YesNo, platform::BoxIcon::Question);
    if (answer == platform::BoxAnswer::No) return true;
    if (answer != platform::BoxAnswer::Yes) return false;  // not answered: nothing goes on
    if (!writer_.SaveArrangement()) return false;
    // Cleared only after a written save.
    drums_.Modified = 0;
    return true;
}

}  // namespace app
