#pragma once
// The page code the help reads (ShellState::PageCode): the page the user is on, or, on the setup
// page, the page they came from; "HH" points F1 at the introduction while the help pages are
// missing. Every change of it goes through SetPageCode. User-interface thread only.

#include "common/program_wide.h"

namespace common {

enum class PageCode { Setup, DrumTab, DrumGrid, Combo, HelpMissing };

inline const char* PageCodeText(PageCode code) {
    switch (code) {
        case PageCode::Setup:
            return "ST";
        case PageCode::DrumTab:
            return "DT";
        case PageCode::DrumGrid:
            return "DG";
        case PageCode::Combo:
            return "CO";
        case PageCode::HelpMissing:
            return "HH";
    }
    return "ST";
}

inline void SetPageCode(ShellState& shell, PageCode code) {
    shell.PageCode = PageCodeText(code);
}

}  // namespace common
