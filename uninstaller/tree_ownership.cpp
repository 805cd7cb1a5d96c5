/*
 * Walks a folder tree depth first, stopping at the first thing that may belong to another program.
 * Each folder's installer logs are examined before any of its subfolders is entered. Result paths
 * are built relative to the tree's folder. The tree's own mount is passed down unchanged, so every
 * subfolder is compared with the top and not with its parent.
 */
#include "uninstaller/tree_ownership.h"

#include <cerrno>
#include <cstring>

#include "uninstaller/file_removal.h"
#include "uninstaller/installer_log.h"

namespace kwu {
namespace {

// An empty at stands for the tree's folder itself: joined("", "kwp.ini") gives "kwp.ini", and
// joined("sub", "kwp.ini") gives "sub/kwp.ini".
std::string joined(const std::string& at, const std::string& name) {
    return at.empty() ? name : at + "/" + name;
}

ForeignProgram unexamined(std::string folder, std::string why) {
    ForeignProgram found;
    found.folder = std::move(folder);
    found.unexamined = std::move(why);
    return found;
}

std::optional<ForeignProgram> search(const Folder& folder, const MountIdentity& top, std::string_view title,
                                     const std::string& at, int depth) {
    int error = 0;
    const auto names = folder.list(&error);
    // A folder that cannot be listed is itself reported, with at as its path, which is empty for
    // the top folder.
    if (error != 0) return unexamined(at, "cannot be listed (" + std::string(std::strerror(error)) + ")");
    for (const auto& name : names) {
        if (!equalsNoCase(name, kInstallerLogFile)) continue;
        const std::string path = joined(at, name);
        std::string unreadable;
        const auto text = readInstallerLog(folder, name, unreadable);
        // A log that gives no text and no reason is passed over by the next line.
        if (!unreadable.empty()) return ForeignProgram{path, {}, std::move(unreadable), {}, {}};
        if (!text) continue;
        const IniFile log = IniFile::parse(*text);
        // A section named like title in any case belongs to this program; any other section counts
        // only while it is live.
        for (const auto& section : log.sectionNames())
            if (!equalsNoCase(section, title) && isLiveSection(log, section))
                return ForeignProgram{path, section, {}, {}, {}};
    }
    for (const auto& name : names) {
        // An entry whose kind cannot be asked (a folder without search permission) is opened all
        // the same: only what it turns out to be decides.
        const EntryKind kind = folder.kind(name);
        if (kind != EntryKind::Folder && kind != EntryKind::Failed) continue;
        Reached sub = folder.child(name);
        const std::string path = joined(at, name);
        // Gone, a file or a link (which the removal deletes as an entry and never follows).
        if (sub.reach == Reach::Missing || sub.reach == Reach::NotAFolder || sub.reach == Reach::Link)
            continue;
        if (sub.reach != Reach::Ok)
            return unexamined(path, "cannot be opened (" +
                                        std::string(std::strerror(sub.error != 0 ? sub.error : EIO)) + ")");
        if (!sub.folder->mount().sameMountAs(top))
            return unexamined(path, "lies on another device or mount, which the uninstaller never enters");
        // Depth 0 is the top folder; a subfolder met at depth kMaxTreeDepth is reported and is not
        // entered.
        if (depth >= kMaxTreeDepth) return unexamined(path, "lies too deep to search");
        if (auto found = search(*sub.folder, top, title, path, depth + 1)) return found;
    }
    return std::nullopt;
}

}  // namespace

bool isLiveSection(const IniFile& log, std::string_view section) {
    // A section without Status reads as "", so it stays live; only "Removed", in any case, ends
    // it.
    return !equalsNoCase(log.getString(section, "Status", ""), "Removed");
}

std::optional<ForeignProgram> findForeignProgram(const Folder& tree, std::string_view title) {
    return search(tree, tree.mount(), title, "", 0);
}

}  // namespace kwu
