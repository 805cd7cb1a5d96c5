/*
 * Resolves the guard's protected names to folder identities once, when constructed, by walking
 * them from the opened root; later checks then compare identities instead of spellings. store_,
 * kept_ and shared_ pair each identity with the name used in refusals. itemRefusal and treeRefusal
 * walk a verdict's parts with way and look up what they reach. A root that is not usable leaves
 * all three lists empty, so nothing is refused here.
 */
#include "uninstaller/protected_folders.h"

#include <algorithm>

#include "uninstaller/ini_file.h"
#include "uninstaller/printable.h"

namespace kwu {
namespace {

using Parts = std::vector<std::string>;

// Joins the first count parts with "/", with no leading slash; a count past the end takes every
// part.
std::string joined(const Parts& parts, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) s += (s.empty() ? "" : "/") + parts[i];
    return s;
}

}  // namespace

ProtectedFolders::ProtectedFolders(const InstallRoot& root, const RootGuard& guard)
    : root_(root), guard_(guard) {
    if (!root.usable()) return;
    // With everyLevel, every reached level is recorded, since kept_ must also hold each folder
    // above a kept one; otherwise only the last level is. When way stopped short, the loop starts
    // at or past ids.size(), so a folder that does not exist adds nothing.
    const auto add = [this](std::vector<Named>& to, const Parts& parts, bool everyLevel) {
        const auto ids = way(parts);
        for (std::size_t i = everyLevel ? 0 : parts.size() - 1; i < ids.size(); ++i)
            to.push_back(Named{ids[i], joined(parts, i + 1)});
    };
    if (!guard.storeParts().empty()) add(store_, guard.storeParts(), false);
    for (const auto& kept : guard.keptFolders())
        if (!kept.empty()) add(kept_, kept, true);
    for (const auto& shared : guard.sharedFolders()) {
        if (shared.empty()) continue;
        const std::string& last = shared.back();
        if (last.empty() || last.back() != '*') {
            add(shared_, shared, false);
            continue;
        }
        // "lib/python*": every entry of the folder above whose name starts so, in any case.
        const Parts above(shared.begin(), shared.end() - 1);
        // A pattern whose folder above cannot be reached protects nothing; the names in it are
        // matched in any case, so "Python3" is covered as well.
        Reached folder = root_.reach(above);
        if (folder.reach != Reach::Ok) continue;
        const std::string_view prefix(last.data(), last.size() - 1);
        for (const auto& name : folder.folder->list()) {
            if (name.size() < prefix.size() ||
                !equalsNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
                continue;
            Parts parts = above;
            parts.push_back(name);
            add(shared_, parts, false);
        }
    }
}

// Steps one child at a time from the root. The walk stops at the first part that cannot be reached
// or that lies on another mount than the root, so the result may be shorter than parts.
std::vector<FolderIdentity> ProtectedFolders::way(const Parts& parts) const {
    std::vector<FolderIdentity> ids;
    Reached at = root_.reach({});
    for (const auto& part : parts) {
        if (at.reach != Reach::Ok) break;
        Reached next = at.folder->child(part);
        if (next.reach != Reach::Ok || !next.folder->mount().sameMountAs(root_.mount())) break;
        ids.push_back(next.folder->identity());
        at = std::move(next);
    }
    return ids;
}

std::string ProtectedFolders::itemRefusal(const Verdict& item) const {
    // store_ holds at most one entry, the store folder itself, since it is added without every
    // level.
    if (!item.ok() || item.parts.empty() || store_.empty()) return {};
    // The item's own name is left off: only the folders on its way are compared, so any spelling
    // that enters the store folder is refused.
    for (const auto& id : way(Parts(item.parts.begin(), item.parts.end() - 1)))
        if (id == store_.front().id) return guard_.storeRefusal(item.path);
    return {};
}

std::string ProtectedFolders::treeRefusal(const Verdict& tree) const {
    if (!tree.ok() || tree.parts.empty()) return {};
    const auto ids = way(tree.parts);
    // Only a tree reached whole is compared; one that is not is left by the removal, which says why.
    if (ids.size() != tree.parts.size()) return {};
    const std::string refused = "Refused to remove the folder " + inQuotes(tree.path) + ": ";
    const auto find = [](const std::vector<Named>& in, const FolderIdentity& id) {
        return std::find_if(in.begin(), in.end(), [&id](const Named& n) { return n.id == id; });
    };
    // Only the tree's last folder is compared with kept_. Because kept_ holds every level above
    // each kept folder, this catches a tree that is a kept folder or lies above one.
    if (const auto kept = find(kept_, ids.back()); kept != kept_.end())
        return refused + "it is " + inQuotes((guard_.root() / kept->name).native()) +
               " under another spelling, which must stay or holds what must stay.";
    // Shared and store folders are looked for at every level from the top, so a tree inside one
    // under any spelling is refused; the first match wins.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (const auto* in : {&shared_, &store_}) {
            const auto shared = find(*in, ids[i]);
            if (shared == in->end()) continue;
            return refused + "it " + (i + 1 == ids.size() ? "is" : "lies inside") +
                   " a folder that other programs share (" + shared->name + ").";
        }
    }
    return {};
}

}  // namespace kwu
