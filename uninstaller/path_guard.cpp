/*
 * Checks script paths and names lexically against the installation root, without touching the
 * disk. The RootGuard constructor splits the root, both as resolved and as spelled, into parts. It
 * then builds three lists below the root: the store folder, the folders that must stay, and the
 * shared-folder patterns. removable is the base check that item and tree run first: item adds the
 * store folder and tree adds the kept and shared folders. A Verdict carries parts and a path only
 * when it passes, so callers reach the entry by its parts from the opened root. rootRefusal and
 * the name checks stand alone, and each returns an empty text to accept.
 */
#include "uninstaller/path_guard.h"

#include "uninstaller/printable.h"

namespace kwu {
namespace fs = std::filesystem;
namespace {

using Parts = std::vector<std::string>;

// The top folders of a prefix: they hold other programs' files, so no tree at or above them goes.
constexpr const char* kPrefixTops[] = {"bin", "etc",  "include", "lib",   "lib64", "libexec",
                                       "opt", "sbin", "share",   "state", "var"};

// Well-known folders of a prefix that programs share; no tree at or inside them goes, whatever it
// holds. A trailing "*" matches any ending (lib/python3.11).
constexpr const char* kSharedFolders[] = {
    "share/applications",
    "share/icons",
    "share/pixmaps",
    "share/mime",
    "share/fonts",
    "share/themes",
    "share/locale",
    "share/man",
    "share/doc",
    "share/info",
    "share/metainfo",
    "share/appdata",
    "share/dbus-1",
    "share/systemd",
    "share/bash-completion",
    "share/zsh",
    "share/fish",
    "share/sounds",
    "share/backgrounds",
    "share/desktop-directories",
    "share/xsessions",
    "share/wayland-sessions",
    "share/gnome-shell",
    "share/flatpak",
    "share/Trash",
    "share/keyrings",
    "share/kwu",
    "lib/python*",
    "lib/pkgconfig",
    "lib/systemd",
    "lib/cmake",
    "lib/girepository-1.0",
    "lib/node_modules",
    "lib/perl5",
    "lib/ruby",
    "lib/x86_64-linux-gnu",
    "lib/aarch64-linux-gnu",
    "lib/i386-linux-gnu",
    "lib64/python*",
    "lib64/pkgconfig",
    "etc/xdg",
};

// Splits at "/" and drops empty parts, so "//a//b/" and "a/b" both give {"a","b"}, while "/" and
// "" give no parts. pos may run one past the size, so that a last part without a trailing slash is
// still taken: for "a", end becomes 1, "a" is pushed and pos becomes 2.
Parts split(std::string_view path) {
    Parts parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        auto end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// Splits the same way as split, but the parts view into path, so they are valid only as long as
// the text behind path lives.
std::vector<std::string_view> splitViews(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        auto end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// True when the first parts of whole equal every part of prefix; an empty prefix matches anything.
bool startsWith(const std::vector<std::string_view>& whole, const Parts& prefix) {
    if (prefix.size() > whole.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] != whole[i]) return false;
    return true;
}

// The same leading-run test as startsWith, for two lists of owned strings.
bool isPrefix(const Parts& prefix, const Parts& whole) {
    if (prefix.size() > whole.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] != whole[i]) return false;
    return true;
}

// whole lies at or inside the shared folder pattern.
bool atOrInside(const Parts& pattern, const Parts& whole) {
    // An empty pattern never matches, and a pattern with more parts than whole cannot hold it.
    if (pattern.empty() || pattern.size() > whole.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::string& p = pattern[i];
        // Only a last part ending in "*" is matched by its start. The text before the star is
        // compared with the first bytes of whole's part, so "python*" matches "python3.11" and
        // "python" itself but not "pyth". A star in an earlier part is compared literally.
        if (i + 1 == pattern.size() && !p.empty() && p.back() == '*') {
            if (whole[i].compare(0, p.size() - 1, p, 0, p.size() - 1) != 0) return false;
        } else if (p != whole[i]) {
            return false;
        }
    }
    return true;
}

// Counts the C0 controls, NUL included, and DEL. Bytes from 0x80 on pass here and are escaped only
// where a value is shown.
bool hasControl(std::string_view s) {
    for (const unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// Puts "/" before each part, and gives "/" for no parts. Callers drop the first character to get a
// path below the root, such as "share/icons".
std::string joined(const Parts& parts) {
    std::string s;
    for (const auto& p : parts) s += "/" + p;
    return s.empty() ? "/" : s;
}

// A verdict with no parts and no path, whose refusal text makes ok() false.
Verdict refuse(std::string text) {
    return Verdict{{}, {}, std::move(text)};
}

// Returns the first reason that applies, in this order: empty, "." or "..", either separator,
// control bytes. The text is empty when the name passes. what names the kind of value in the text.
std::string nameRefusal(const char* what, std::string_view name) {
    const std::string shown = inQuotes(name);
    if (name.empty()) return std::string("Refused an empty ") + what + ".";
    if (name == "." || name == "..")
        return "Refused " + shown + " as a " + what + ": it names a folder, not an entry.";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return "Refused " + shown + " as a " + what + ": it holds a folder separator (\"/\" or \"\\\").";
    if (hasControl(name)) return "Refused " + shown + " as a " + what + ": it holds control bytes.";
    return {};
}

}  // namespace

// Both spellings of the root are checked against all four homes. A root whose parts are a leading
// run of a home's parts is refused: for home /home/ann, root /home gives "holds" and root
// /home/ann gives "is".
std::string rootRefusal(const InstallLayout& layout) {
    for (const fs::path& root : {layout.root, layout.rootAsGiven}) {
        const Parts rootParts = split(root.string());
        // No parts means "/" or an empty root; both are refused as the top of the file system.
        if (rootParts.empty())
            return "Refused the installation root " + inQuotes(root.string()) +
                   ": it is the top of the file system. Set KWU_ROOT to the folder the program was "
                   "installed under.";
        for (const fs::path& home :
             {layout.home, layout.homeAsGiven, layout.accountHome, layout.accountHomeAsGiven}) {
            // An empty home is skipped, so a home that is not set never refuses the root.
            if (home.empty() || !isPrefix(rootParts, split(home.string()))) continue;
            const bool same = rootParts.size() == split(home.string()).size();
            return "Refused the installation root " + inQuotes(root.string()) + ": it " +
                   (same ? "is" : "holds") + " the home folder " + inQuotes(home.string()) +
                   ". Set KWU_ROOT to the folder the program was installed under.";
        }
    }
    return {};
}

// rootRefusal_ is kept so that every later check refuses with it; the lists below are still built.
RootGuard::RootGuard(const InstallLayout& layout)
    : root_(layout.root),
      rootParts_(split(layout.root.string())),
      givenParts_(split(layout.rootAsGiven.string())),
      rootRefusal_(rootRefusal(layout)) {
    // Gives a layout folder's parts below the root, trying the resolved spelling first and then
    // the given one. A folder outside both spellings, or the root itself, gives no parts and is
    // left out of the lists.
    const auto below = [this](const fs::path& p) -> Parts {
        const Parts parts = split(p.lexically_normal().string());
        for (const Parts* base : {&rootParts_, &givenParts_})
            if (isPrefix(*base, parts))
                return Parts(parts.begin() + static_cast<long>(base->size()), parts.end());
        return {};
    };
    // The home folder needs no entry: a root above it is refused as a whole.
    for (const auto& p : {layout.windowsDir, layout.systemDir, layout.menuDir, layout.storeDir})
        if (auto parts = below(p); !parts.empty()) kept_.push_back(std::move(parts));
    // Each prefix top is a one-part kept folder. Since kept folders refuse trees at or above them,
    // "share" is refused here but "share/foo" is not.
    for (const char* top : kPrefixTops) kept_.push_back({top});
    // The shared patterns are split once here. The menu and store folders are then added as exact
    // shared entries, so a tree inside them is refused too.
    for (const char* shared : kSharedFolders) shared_.push_back(split(shared));
    for (const auto& p : {layout.menuDir, layout.storeDir})
        if (auto parts = below(p); !parts.empty()) shared_.push_back(std::move(parts));
    // storeParts_ is empty when the store folder lies outside the root; item then skips the store
    // test.
    storeParts_ = below(layout.storeDir);
}

// The checks run in this order: root refusal, empty text, control bytes, absolute path, each part,
// and then which spelling of the root the text starts with. The resolved parts are tried first, so
// a text that fits both spellings is cut at the resolved root.
Verdict RootGuard::removable(std::string_view text) const {
    if (!rootRefusal_.empty()) return refuse(rootRefusal_);
    const auto shown = [text] { return inQuotes(text); };
    if (text.empty()) return refuse("Refused an empty path.");
    if (hasControl(text)) return refuse("Refused " + shown() + ": the path holds control bytes.");
    if (text.front() != '/')
        return refuse("Refused " + shown() + ": only absolute paths inside the installation root " +
                      inQuotes(root_.native()) + " are accepted.");
    const std::vector<std::string_view> parts = splitViews(text);
    for (const auto part : parts) {
        if (part == "." || part == "..")
            return refuse("Refused " + shown() + ": it holds a \"" + std::string(part) + "\" part.");
        // "\" is not split on, so a ".." joined to names by "\" inside one part, such as "x\..\y",
        // is caught by searching the text.
        if (part.find("..\\") != std::string_view::npos || part.find("\\..") != std::string_view::npos)
            return refuse("Refused " + shown() + ": it holds a \"..\" part written with \"\\\".");
    }
    const Parts* base = startsWith(parts, rootParts_)    ? &rootParts_
                        : startsWith(parts, givenParts_) ? &givenParts_
                                                         : nullptr;
    if (!base)
        return refuse("Refused " + shown() + ": it lies outside the installation root " +
                      inQuotes(root_.native()) + ".");
    // Equal lengths mean the text names the root itself.
    if (parts.size() == base->size())
        return refuse("Refused " + shown() + ": it is the installation root itself.");
    Verdict v;
    // The path is rebuilt on the resolved root, whichever spelling matched. With root "/opt/app"
    // given as "/srv/app", the text "/srv/app/bin/x" gives parts {"bin","x"} and path
    // "/opt/app/bin/x".
    std::string path = root_.native();
    v.parts.reserve(parts.size() - base->size());
    for (std::size_t i = base->size(); i < parts.size(); ++i) {
        v.parts.emplace_back(parts[i]);
        // Adds "/" only when the path so far does not already end in one, as a root of "/" would.
        if (path.empty() || path.back() != '/') path += '/';
        path += parts[i];
    }
    v.path = std::move(path);
    return v;
}

// The store folder is shown on the resolved root, with its joined parts stripped of the leading
// "/".
std::string RootGuard::storeRefusal(std::string_view path) const {
    return "Refused " + inQuotes(path) + ": it lies in the uninstaller's own folder " +
           inQuotes((root_ / joined(storeParts_).substr(1)).string()) +
           ", which holds the lists of uninstallable programs, registered components and files to "
           "delete at the next start.";
}

Verdict RootGuard::item(std::string_view path) const {
    Verdict v = removable(path);
    // A failed verdict, an empty store list, or parts that do not begin with the store's parts
    // return the removable verdict as it is. A path equal to the store folder itself is refused.
    if (!v.ok() || storeParts_.empty() || !isPrefix(storeParts_, v.parts)) return v;
    return refuse(storeRefusal(path));
}

// Kept folders are tested before shared ones, so a tree that matches both is reported by its kept
// folder.
Verdict RootGuard::tree(std::string_view folder) const {
    Verdict v = removable(folder);
    if (!v.ok()) return v;
    const std::string shown = inQuotes(folder);
    for (const auto& kept : kept_) {
        // Refused when the tree's parts lead a kept folder's parts, meaning the tree is that
        // folder or lies above it: the tree "share" against the kept folder "share" gives "is".
        if (!isPrefix(v.parts, kept)) continue;
        const bool same = kept.size() == v.parts.size();
        return refuse("Refused to remove the folder " + shown + ": it " + (same ? "is " : "holds ") +
                      inQuotes((root_ / joined(kept).substr(1)).string()) + ", which must stay.");
    }
    for (const auto& shared : shared_) {
        // The tree "lib/python3.11/x" against "lib/python*" gives "lies inside", and
        // "lib/python3.11" gives "is".
        if (!atOrInside(shared, v.parts)) continue;
        const bool same = shared.size() == v.parts.size();
        return refuse("Refused to remove the folder " + shown + ": it " + (same ? "is" : "lies inside") +
                      " a folder that other programs share (" + joined(shared).substr(1) + ").");
    }
    return v;
}

std::string plainNameRefusal(std::string_view name) {
    return nameRefusal("file name", name);
}

// The file-name checks run first, so their reason wins. After them come the six menu characters.
std::string menuNameRefusal(std::string_view name) {
    if (auto refusal = nameRefusal("menu name", name); !refusal.empty()) return refusal;
    if (name.find_first_of("[](),\"") != std::string_view::npos)
        return "Refused the menu name " + inQuotes(name) +
               ": it carries characters that could read as a menu command.";
    return {};
}

}  // namespace kwu
