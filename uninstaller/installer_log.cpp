/*
 * readInstallerLog turns a failed Folder::read into a short reason, and an empty reason means
 * there is no log. updateInstallerLog reads through it, stops before any change when the log is
 * unreadable, and counts the sections of other names. It then either deletes the log or empties
 * the title's section, marks it removed and writes it back atomically.
 */
#include "uninstaller/installer_log.h"

#include <cerrno>
#include <cstring>

#include "uninstaller/file_removal.h"
#include "uninstaller/ini_file.h"

namespace kwu {

std::optional<std::string> readInstallerLog(const Folder& folder, std::string_view name,
                                            std::string& unreadable) {
    // Cleared first, because callers take an empty reason after nullopt to mean that no log
    // exists.
    unreadable.clear();
    ReadFailure failure;
    auto text = folder.read(name, &failure);
    if (text) return text;
    switch (failure.kind) {
        case EntryKind::Missing:
            break;
        case EntryKind::Folder:
            unreadable = "it is a folder";
            break;
        case EntryKind::Link:
            unreadable = "it is a symbolic link, which the uninstaller never follows";
            break;
        case EntryKind::Other:
            unreadable = "it is not a regular file";
            break;
        default:
            // Reached for File and Failed, which carry an error number; EIO stands in when none
            // was given.
            unreadable = std::strerror(failure.error != 0 ? failure.error : EIO);
            break;
    }
    return std::nullopt;
}

bool updateInstallerLog(const Folder& directory, std::string_view title, std::string* unreadable,
                        int* error) {
    std::string why;
    const auto text = readInstallerLog(directory, kInstallerLogFile, why);
    if (!why.empty()) {
        if (unreadable) *unreadable = std::move(why);
        return false;
    }
    // A missing log parses as empty, so it has no other sections and goes to the delete branch.
    IniFile log = text ? IniFile::parse(*text) : IniFile{};
    int others = 0;
    for (const auto& name : log.sectionNames())
        if (!equalsNoCase(name, title)) ++others;
    if (others == 0) {
        // A nonzero result counts as failure and is passed on as the error number.
        const int failed = deleteEntry(directory, kInstallerLogFile);
        if (failed != 0 && error) *error = failed;
        return failed == 0;
    }
    log.clearSection(title);
    // After clearSection the section is empty, so Status goes right below its header; when no such
    // section exists, a new one is added at the end.
    log.setString(title, "Status", "Removed");
    return directory.writeAtomically(kInstallerLogFile, log.text(), error);
}

}  // namespace kwu
