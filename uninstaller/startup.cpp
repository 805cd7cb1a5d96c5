/*
 * Runs the checks that must pass before the dialog opens: it reads the script, finds the layout in
 * the environment, opens the root, then hands the script and the root to runDialog. Each failure
 * tells the user under the caption "Aborting" and returns 1 without going further.
 */
#include "uninstaller/startup.h"

#include <cerrno>
#include <cstring>

#include "uninstaller/printable.h"

namespace kwu {

int startUninstaller(const ProgramNames& names, Prompter& prompter,
                     const std::function<int(const UninstallScript&, const InstallRoot&)>& runDialog) {
    ReadFailure failure;
    auto ini = IniFile::load(names.scriptPath, &failure);
    // Only a missing script gets the fixed short message; any other read failure falls through to
    // a message that gives its reason.
    if (!ini && failure.kind == EntryKind::Missing) {
        prompter.tell(Message{"Initialization File Missing", "Aborting", false, false, false});
        return 1;
    }
    if (!ini) {
        // Never taken for an empty script, which would schedule the program and its script for
        // deletion with nothing removed.
        const std::string why = failure.kind == EntryKind::Folder ? "it is a folder"
                                : failure.kind == EntryKind::Other
                                    ? "it is not a regular file"
                                    : std::strerror(failure.error != 0 ? failure.error : EIO);
        prompter.tell(Message{
            "The uninstall script " + inQuotes(names.scriptPath.native()) + " cannot be read (" + why + ").",
            "Aborting", true});
        return 1;
    }
    // The parsed INI is moved into the script, so ini is not used after this line.
    const UninstallScript script(std::move(*ini), names.baseName);
    const auto layout = InstallLayout::fromEnvironment();
    if (!layout) {
        prompter.tell(
            Message{"Cannot find the installation root: set KWU_ROOT to an absolute folder, or HOME.",
                    "Aborting", true});
        return 1;
    }
    // The root is a local here, so the reference runDialog receives is valid only until this
    // function returns.
    const InstallRoot root = InstallRoot::open(*layout);
    if (!root.usable()) {
        prompter.tell(Message{root.refusal(), "Aborting", true});
        return 1;
    }
    return runDialog(script, root);
}

}  // namespace kwu
