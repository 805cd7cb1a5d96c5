/*
 * Returns false while there is no setup page, else the page's Save result.
 */
#include "app/pages/setup_page_save.h"

#include "app/pages/quintora_form.h"

namespace app {

bool SetupPageSave::SaveArrangement() {
    return pages_.QuintoraForm && pages_.QuintoraForm->SaveItemClick();
}

}  // namespace app
