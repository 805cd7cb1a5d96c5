/*
 * Locates, creates and enters the program folder, installs help pages into it, and later moves the
 * process's current folder between it and its data folders. ProgramFolderFor turns any path into
 * the program folder by stepping out of a data folder. `enter` uses it to create, lock, fill and
 * enter that folder, in that order. GoToFolder and SelectFolder depend on the StartDir saved by
 * RememberStartFolder and on FolderRequest. Filesystem failures are collected as std::error_code
 * values and turned into return values or messages.
 */
#include "common/folders.h"

#include <cstdlib>
#include <system_error>

namespace common {

namespace fs = std::filesystem;

fs::path ProgramFolderFromEnvironment() {
    // An empty variable counts as unset. Without HOME, the path is relative to the current folder.
    if (const char* home = std::getenv("QUINTORA_HOME"); home && *home) return fs::path(home);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "Quintora2";
    const char* user = std::getenv("HOME");
    return fs::path(user && *user ? user : ".") / ".local" / "share" / "Quintora2";
}

namespace {

// The whole last name, a trailing separator aside.
fs::path lastName(const fs::path& p) {
    // For "/x/TarnFile/" the file name is empty, so the parent "/x/TarnFile" gives "TarnFile".
    fs::path last = p.filename();
    return last.empty() ? p.parent_path().filename() : last;
}

bool isDataFolder(const fs::path& p) {
    const fs::path last = lastName(p);
    // The match is exact and case-sensitive, so "tarnfile" is not a data folder.
    return last == kMidiFileFolder || last == kArrangementFolder;
}

}  // namespace

fs::path ProgramFolderFor(const fs::path& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    // If the path cannot be made absolute, it is used as given.
    if (ec) p = folder;
    p = p.lexically_normal();
    // The root "/" has no relative part, so it is kept rather than stripped.
    if (p.filename().empty() && p.has_relative_path()) p = p.parent_path();  // "/x/TarnFile/"
    return isDataFolder(p) ? p.parent_path() : p;
}

namespace {

FolderEntry enter(const fs::path& folder, ProgramFolderLock* lock, std::string& error, std::string* warning) {
    const fs::path program = ProgramFolderFor(folder);
    std::error_code ec, probe;
    fs::create_directories(program, ec);
    // is_directory decides, so a folder that already exists passes even if create_directories
    // reported an error. The message prefers the create error.
    if (!fs::is_directory(program, probe)) {
        error = "cannot create " + program.string() + ": " + (ec ? ec : probe).message();
        return FolderEntry::Failed;
    }
    std::string unlocked;  // why the folder could not be locked
    if (lock) {
        // InUse and Blocked return before anything is made or the current folder changes.
        // Unlockable carries on, with the reason kept in `unlocked`.
        switch (lock->Take(program, unlocked)) {
            case ProgramFolderLock::Result::Held:
                break;
            case ProgramFolderLock::Result::InUse:
                return FolderEntry::InUse;
            case ProgramFolderLock::Result::Blocked:
                error = unlocked;
                return FolderEntry::Blocked;
            case ProgramFolderLock::Result::Unlockable:
                break;
        }
    }
    // A folder that is there is used even when a data folder cannot be made in it: without
    // one, the program folder stands in for it.
    for (const char* data : {kArrangementFolder, kMidiFileFolder}) {
        const fs::path p = program / data;
        fs::create_directories(p, ec);
        // Warnings are only collected when a `warning` string is given, joined by "; ".
        if (!fs::is_directory(p, probe) && warning)
            *warning +=
                (warning->empty() ? "" : "; ") + ("cannot create " + p.string() + ": " + ec.message());
    }
    // The current folder changes only here, so every earlier failure leaves it as it was.
    fs::current_path(program, ec);
    if (ec) {
        error = "cannot enter " + program.string() + ": " + ec.message();
        return FolderEntry::Failed;
    }
    if (!unlocked.empty()) {
        error = unlocked;
        return FolderEntry::EnteredUnlocked;
    }
    return FolderEntry::Entered;
}

}  // namespace

bool EnterProgramFolder(const fs::path& folder, std::string& error, std::string* warning) {
    // Without a lock no Unlockable result can arise, so only Entered counts as success.
    return enter(folder, nullptr, error, warning) == FolderEntry::Entered;  // no lock asked for
}

FolderEntry EnterProgramFolder(const fs::path& folder, ProgramFolderLock& lock, std::string& error,
                               std::string* warning) {
    return enter(folder, &lock, error, warning);
}

namespace {

// Copies one page under a temporary name, then renames it into place.
bool installPage(const fs::path& page, const fs::path& target, std::string& error) {
    std::error_code ec;
    fs::path partial = target;
    // The suffix is added to the whole name, so "index.html" is copied to "index.html.part".
    partial += ".part";
    fs::copy_file(page, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, target, ec);
    if (!ec) return true;
    error = "cannot install " + target.string() + ": " + ec.message();
    // The partial copy is removed on failure; the message is already set, so this call's own error
    // is dropped.
    fs::remove(partial, ec);
    return false;
}

}  // namespace

bool InstallHelpPages(const fs::path& from, const fs::path& folder, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        error = "no help pages at " + from.string();
        return false;
    }
    const fs::path to = folder / kHelpFolder;
    fs::create_directories(to, ec);
    if (ec) {
        error = "cannot create " + to.string() + ": " + ec.message();
        return false;
    }
    fs::directory_iterator it(from, ec);
    // increment sets `ec` on a read error, which ends the loop and is reported below.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const fs::path target = to / it->path().filename();
        // symlink_status also counts a link whose target is missing as present.
        if (fs::exists(fs::symlink_status(target, ignored))) continue;  // the user's copy stays
        if (!installPage(it->path(), target, error)) return false;
    }
    if (ec) {
        error = "cannot read " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void RememberStartFolder(ShellState& shell) {
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    // An empty StartDir makes GoToFolder skip the return to it.
    shell.StartDir = ec ? std::string() : here.string();
    shell.StartDrive = 0;
}

fs::path GoToFolder(ShellState& shell) {
    std::error_code ec;
    if (!shell.StartDir.empty()) {
        fs::current_path(shell.StartDir, ec);
        if (ec) return fs::path();  // the start folder is gone: no folder stands in for it
    }
    fs::path here = fs::current_path(ec);
    // A data folder is recognised by its whole last component, case and all.
    if (isDataFolder(here)) fs::current_path("..", ec);
    // Any other request, such as the program folder's, leaves the program folder current.
    if (shell.FolderRequest == kArrangementFolder)
        fs::current_path(kArrangementFolder, ec);
    else if (shell.FolderRequest == kMidiFileFolder)
        fs::current_path(kMidiFileFolder, ec);
    // Failures of the steps above are ignored; only a failure to read the current folder gives an
    // empty path.
    fs::path now = fs::current_path(ec);
    return ec ? fs::path() : now;
}

fs::path SelectFolder(ShellState& shell, const char* request) {
    shell.FolderRequest = request;
    return GoToFolder(shell);
}

fs::path GoToUserFolder() {
    std::error_code ec;
    // A missing or empty HOME leaves the current folder as it is.
    if (const char* home = std::getenv("HOME"); home && *home) fs::current_path(home, ec);
    fs::path now = fs::current_path(ec);
    return ec ? fs::path() : now;
}

}  // namespace common
