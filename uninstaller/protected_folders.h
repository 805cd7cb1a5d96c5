#pragma once
// The folders the root guard protects by name (path_guard.h), as the folders they are. On a file
// system that does not tell case apart (vfat, exfat, a casefold folder), "SHARE/KWU" reaches kwu's
// stores as surely as "share/kwu" does, while the guard's names differ: what a path reaches is
// compared here, by device and inode, with the folders the guard names, as they stood when the run
// started. Folders are reached from the root opened at start (install_root.h), by their names as
// the guard spells them; one that does not exist protects nothing.
//
// Not thread-safe; one owner.

#include <string>
#include <vector>

#include "uninstaller/folder.h"
#include "uninstaller/install_root.h"
#include "uninstaller/path_guard.h"

namespace kwu {

class ProtectedFolders {
  public:
    ProtectedFolders(const InstallRoot& root, const RootGuard& guard);

    // Why the file item (a verdict the guard gave) may not be touched: a folder on its way is kwu's
    // store folder. Empty when it may, or when its way cannot be walked (the removal says why).
    std::string itemRefusal(const Verdict& item) const;
    // Why the folder tree (a verdict the guard gave) may not be removed: it is a folder that must
    // stay or one above it, or it is or lies inside a shared folder. Empty when it may.
    std::string treeRefusal(const Verdict& tree) const;

  private:
    // The identities of the folders on the way to parts, from the first part on, as far as they
    // can be reached on the root's mount.
    std::vector<FolderIdentity> way(const std::vector<std::string>& parts) const;

    struct Named {
        FolderIdentity id;
        std::string name;  // below the root, for the refusal
    };
    const InstallRoot& root_;
    const RootGuard& guard_;
    std::vector<Named> store_;   // kwu's store folder (none when it does not exist)
    std::vector<Named> kept_;    // the folders that must stay and every folder above them
    std::vector<Named> shared_;  // the shared folders
};

}  // namespace kwu
