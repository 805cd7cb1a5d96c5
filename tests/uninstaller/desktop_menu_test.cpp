#include "uninstaller/desktop_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kwu_test_support.h"

namespace kwu {
namespace {

namespace fs = std::filesystem;
using testing::present;
using testing::writeText;

// Items are found by file name or by Name, spelled exactly (a single case variant stands in for a
// name nobody spells so), the first in name order winning; each request deletes one, so the same
// name asked again deletes the next. Several case variants and no exact name leave them all,
// listed once. What the group held is read when it is first shown, so a file written there later
// is not among its items.
TEST(DesktopMenu, DeletesTheFirstItemOfANameEachTimeItIsAsked) {
    testing::TempRoot tmp;
    const fs::path group = tmp.layout.menuDir / "Drums";
    writeText(group / "b.desktop", "[Desktop Entry]\nName=Same\n");
    writeText(group / "a.desktop", "[Desktop Entry]\nName=same\n");
    writeText(group / "Same.desktop", "[Desktop Entry]\nName=Other\n");
    writeText(group / "c.desktop", "[Desktop Entry]\nName=X\n");
    writeText(group / "notes.txt", "Name=Same\n");
    const InstallRoot root = InstallRoot::open(tmp.layout);
    DesktopMenu menu(root);
    ASSERT_TRUE(menu.connect());
    ASSERT_TRUE(menu.showGroup("DRUMS"));
    ASSERT_TRUE(menu.showGroup("drums"));  // shown twice, as the run does
    writeText(group / "0.desktop", "[Desktop Entry]\nName=Same\n");
    const std::pair<const char*, const char*> steps[] = {
        {"SAME", nullptr},  // three case variants, none spelled so
        {"same", "a.desktop"},
        {"Same", "Same.desktop"},  // "Same.desktop" sorts first, matched by its file name
        {"Same", "b.desktop"},     // by its Name
        {"SAME", nullptr},         // listed once only
        {"same", nullptr},
        {"Other", nullptr},  // its file is gone already
        {"x", "c.desktop"},  // the one case variant of the name
        {"notes", nullptr},
    };
    for (const auto& [item, gone] : steps) {
        EXPECT_EQ(menu.deleteItem(item), gone != nullptr) << item;
        if (gone) {
            EXPECT_FALSE(present(group / gone)) << item;
        }
    }
    EXPECT_TRUE(present(group / "notes.txt"));
    EXPECT_TRUE(present(group / "0.desktop"));
    EXPECT_EQ(
        menu.leftInPlace(),
        std::vector<std::string>{"Left the menu items \"" + (group / "Same.desktop").string() + "\", \"" +
                                 (group / "a.desktop").string() + "\", \"" + (group / "b.desktop").string() +
                                 "\": more than one item's name is \"SAME\" in another case, and none is "
                                 "spelled so exactly."});
    EXPECT_TRUE(menu.deleteGroup("Drums"));
    EXPECT_FALSE(present(group));
}

// A group or item spelled exactly as the script spells it is the one meant, whatever case variants
// stand beside it (another program's); a single case variant stands in for a missing exact name,
// as the old group manager matched names; several case variants and no exact name leave them all,
// listed.
TEST(DesktopMenu, TheExactNameWinsAndSeveralCaseVariantsAreAllLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // below the menu folder, each holding a .desktop entry
        std::string group;               // P3
        std::vector<std::string> items;  // T of the items, in order
        bool deleteGroup;
        std::vector<std::string> gone;  // of files, by index into files
        std::string listed;             // a part of the one line listed; empty for none
    };
    const Case cases[] = {
        {"the exact group beside a case variant",
         {"Drums/theirs.desktop", "drums/ours.desktop"},
         "drums",
         {},
         true,
         {"drums/ours.desktop"},
         ""},
        {"the exact item beside a case variant",
         {"drums/Drum.desktop", "drums/drum.desktop"},
         "drums",
         {"drum", "drum"},
         false,
         {"drums/drum.desktop"},
         ""},
        {"an exact Name beside a case variant of a file name",
         {"drums/drum machine.desktop", "drums/x.desktop"},
         "drums",
         {"Drum Machine"},
         false,
         {"drums/x.desktop"},
         ""},
        {"two case variants of the group and no exact one",
         {"Drums/theirs.desktop", "DRUMS/other.desktop"},
         "drums",
         {"theirs"},
         true,
         {},
         "Left the menu groups \"@MENU@/DRUMS\", \"@MENU@/Drums\": more than one name in the menu is "
         "\"drums\" in "
         "another case, and none is spelled so exactly."},
        {"two case variants of an item and no exact one",
         {"drums/Drum.desktop", "drums/DRUM.desktop", "drums/keep.desktop"},
         "drums",
         {"drum", "drum"},
         false,
         {},
         "Left the menu items \"@MENU@/drums/DRUM.desktop\", \"@MENU@/drums/Drum.desktop\": more than one "
         "item's "
         "name is \"drum\" in another case, and none is spelled so exactly."},
        {"one case variant of each",
         {"Drums/Drum.desktop", "Drums/keep.desktop"},
         "drums",
         {"DRUM"},
         false,
         {"Drums/Drum.desktop"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempRoot tmp;
        for (const auto& file : c.files) {
            const std::string stem = fs::path(file).stem().native();
            writeText(tmp.layout.menuDir / file,
                      "[Desktop Entry]\nName=" + (stem == "x" ? "Drum Machine" : stem) + "\n");
        }
        const InstallRoot root = InstallRoot::open(tmp.layout);
        DesktopMenu menu(root);
        ASSERT_TRUE(menu.connect());
        menu.showGroup(c.group);
        menu.showGroup(c.group);
        for (const auto& item : c.items) menu.deleteItem(item);
        if (c.deleteGroup) menu.deleteGroup(c.group);
        for (const auto& file : c.files) {
            const bool gone =
                std::find(c.gone.begin(), c.gone.end(), file) != c.gone.end() ||
                (c.deleteGroup && c.listed.empty() && fs::path(file).parent_path() == fs::path(c.group));
            EXPECT_EQ(present(tmp.layout.menuDir / file), !gone) << file;
        }
        std::string listed = c.listed;
        for (std::size_t at; (at = listed.find("@MENU@")) != std::string::npos;)
            listed.replace(at, 6, tmp.layout.menuDir.native());
        const auto left = menu.leftInPlace();
        if (listed.empty()) {
            EXPECT_TRUE(left.empty()) << left.front();
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0], listed);
        }
    }
}

}  // namespace
}  // namespace kwu
