#include "tests/app/support/pages_rig.h"

#include "app/pages/page_wiring.h"

namespace testsupport {

PagesRig::PagesRig() = default;

void PagesRig::createPages() {
    app::CreatePages(context, navigator);
    devices.OpenMidiOut();  // as start-up does: the start jingle took the engine's output
}

PagesRig::~PagesRig() {
    app::DeletePages(pages);
}

}  // namespace testsupport
