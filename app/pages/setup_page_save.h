#pragma once
// The save offer's writer in the program: the setup page's File | Save, on the page set as it
// stands (nothing is saved while the setup page does not exist). User-interface thread.

#include "app/pages/pages.h"
#include "program/save_offer.h"

namespace app {

class SetupPageSave final : public ArrangementWriter {
  public:
    explicit SetupPageSave(Pages& pages) : pages_(pages) {}
    bool SaveArrangement() override;

  private:
    Pages& pages_;
};

}  // namespace app
