#pragma once
// Whether a folder tree may hold another program's files, as the installer logs in it tell: a log
// kwp.ini (any case) anywhere in the tree with a live section for a program other than this one,
// or one that cannot be read (which may have such a section: no permission, an I/O error, a folder,
// a link or a FIFO of that name). A section is live until its program has been removed
// ("Status=Removed"). The tree is searched as
// removeTree walks it (file_removal.h): never through a link, never onto another mount, no deeper
// than the removal goes. A folder the search cannot examine (one it cannot open or list, one on
// another mount, one deeper than it goes) may hold such a log as well, with that program's files
// beside it: it counts as one.

#include <optional>
#include <string>
#include <string_view>

#include "uninstaller/folder.h"
#include "uninstaller/ini_file.h"

namespace kwu {

struct ForeignProgram {
    std::string log;         // the log's path relative to the tree's folder ("kwp.ini", "sub/kwp.ini")
    std::string section;     // the other program's section name; empty when the log cannot be read
    std::string unreadable;  // why the log cannot be read (a few words); empty when it was read
    // A folder the search could not examine instead: its path relative to the tree's folder (empty
    // for the tree's folder itself) and why, as the end of a sentence about it ("cannot be opened
    // (Permission denied)"); unexamined is empty when the search saw everything.
    std::string folder;
    std::string unexamined;
};

// Whether the log's section of that name (the first one) belongs to a program still installed.
bool isLiveSection(const IniFile& log, std::string_view section);

// The first live section for a program other than title in a log of the tree, the first log that
// cannot be read, or the first folder that cannot be examined, whichever comes first; nullopt when
// there is none.
std::optional<ForeignProgram> findForeignProgram(const Folder& tree, std::string_view title);

}  // namespace kwu
