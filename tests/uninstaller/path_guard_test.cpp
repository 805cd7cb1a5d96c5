/*
 * Tests how RootGuard judges paths against an installation root laid out by TempRoot. removable
 * turns an accepted absolute path into its parts below the root, and tree also refuses the root's
 * standard folders and folders shared with other programs; every refusal carries a reason.
 * rootRefusal refuses a root that is the top of the file system or at or above the home folder,
 * and a guard built on such a root answers every path with that same refusal. The remaining tests
 * fix the exact wording of name refusals and how printable escapes bytes, so that a reason quoting
 * a path cannot be misread.
 */
#include "uninstaller/path_guard.h"

#include <gtest/gtest.h>

#include "kwu_test_support.h"
#include "uninstaller/printable.h"

namespace kwu {
namespace {

class Guard : public ::testing::Test {
  protected:
    // Appends rest to the root as plain text, so r("") is the root itself and a rest not starting
    // with "/" names a sibling of the root.
    std::string r(const std::string& rest) const { return (tmp.root().string() + rest); }

    testing::TempRoot tmp;
    // Built from tmp.layout, so tmp must be declared first.
    RootGuard guard{tmp.layout};
};

TEST_F(Guard, AcceptsPathsInsideTheRootAsParts) {
    // Doubled slashes and bytes that are not UTF-8 are accepted; only the rules tested below
    // refuse a path.
    for (const std::string& p : {r("/opt/app/file"), r("/opt/app/sub/x.so"), r("/opt/app/sub//y"),
                                 r("/opt/new/z"), r("/opt/\xff\xfe-latin1/file")}) {
        const Verdict v = guard.removable(p);
        EXPECT_TRUE(v.ok()) << p << ": " << v.refusal;
    }
    // The doubled slash is folded away: path is the root joined with the parts, and parts start
    // below the root, here {"opt", "app", "file"}.
    const Verdict v = guard.removable(r("/opt/app//file"));
    EXPECT_EQ(v.path, (tmp.root() / "opt" / "app" / "file").native());
    EXPECT_EQ(v.parts, (std::vector<std::string>{"opt", "app", "file"}));
}

TEST_F(Guard, RefusesEscapesEachWithItsOwnReason) {
    struct Case {
        std::string path;
        std::string reason;
    };
    // Each path is refused for the reason found as a substring of the refusal. Paths are not
    // normalized first, so "." and ".." parts are refused rather than resolved. root + "x/file"
    // shares the root's text as a prefix yet lies outside it, so the check compares whole
    // components.
    const Case cases[] = {
        {r("/opt/app/../../outside/keep.txt"), "holds a \"..\" part"},
        {r("/opt/./app/file"), "holds a \".\" part"},
        {r("/opt/app/..\\..\\x"), "written with \"\\\""},
        {"opt/app/file", "only absolute paths"},
        {"", "empty path"},
        {tmp.outside().string() + "/keep.txt", "outside the installation root"},
        {"/etc/passwd", "outside the installation root"},
        {tmp.root().string() + "x/file", "outside the installation root"},  // a sibling sharing the prefix
        {r(""), "installation root itself"},
        {r("/"), "installation root itself"},
        {r("/opt/app/a\nb"), "control bytes"},
        {r("/opt/app/a") + std::string(1, '\0') + "/../../x", "control bytes"},
    };
    // A refused verdict carries no path and no parts. Its refusal holds no NUL or newline even
    // when the path did, so it prints as one line.
    for (const auto& c : cases) {
        const Verdict v = guard.removable(c.path);
        EXPECT_FALSE(v.ok()) << c.path;
        EXPECT_NE(v.refusal.find(c.reason), std::string::npos) << c.path << ": " << v.refusal;
        EXPECT_TRUE(v.path.empty());
        EXPECT_TRUE(v.parts.empty());
        EXPECT_EQ(v.refusal.find('\0'), std::string::npos);
        EXPECT_EQ(v.refusal.find('\n'), std::string::npos);
    }
}

TEST_F(Guard, RefusesTreesThatAreOrHoldWhatMustStayAndSharedFolders) {
    // Program folders one level inside opt, share and lib are accepted as trees to remove whole.
    EXPECT_TRUE(guard.tree(r("/opt/app")).ok());
    EXPECT_TRUE(guard.tree(r("/share/drumapp")).ok());
    EXPECT_TRUE(guard.tree(r("/lib/drumapp")).ok());
    struct Case {
        std::string folder;
        std::string reason;
    };
    // A tree is refused when it is the root, lies above or beside it, is one of the standard
    // folders that must stay, or is or lies inside a folder shared with other programs.
    // lib/python3.11 is refused by the shared pattern lib/python*.
    const Case cases[] = {
        {r(""), "installation root itself"},
        {tmp.root().parent_path().string(), "outside the installation root"},
        {"/", "outside the installation root"},
        {r("/share"), "it is \"" + r("/share") + "\", which must stay"},
        {r("/share/applications"), "it is \"" + r("/share/applications") + "\""},
        {r("/share/kwu"), "it is \"" + r("/share/kwu") + "\""},
        {r("/lib"), "it is \"" + r("/lib") + "\""},
        {r("/opt"), "it is \"" + r("/opt") + "\""},
        {r("/bin"), "it is \"" + r("/bin") + "\""},
        {r("/share/applications/Other"),
         "lies inside a folder that other programs share (share/applications)"},
        {r("/share/icons"), "is a folder that other programs share (share/icons)"},
        {r("/share/icons/hicolor"), "lies inside a folder that other programs share"},
        {r("/lib/python3.11"), "is a folder that other programs share (lib/python*)"},
        {r("/share/kwu/x"), "lies inside"},
    };
    for (const auto& c : cases) {
        const Verdict v = guard.tree(c.folder);
        EXPECT_FALSE(v.ok()) << c.folder;
        EXPECT_NE(v.refusal.find(c.reason), std::string::npos) << c.folder << ": " << v.refusal;
    }
}

// These never touch the disk: the guard alone must refuse everything under a refused root.
TEST(RootRefusal, TheTopOfTheFileSystemAndRootsAtOrAboveHomeAreRefused) {
    testing::TempRoot tmp;
    const auto home = tmp.base() / "home" / "me";
    std::filesystem::create_directories(home);
    std::filesystem::create_symlink("/", tmp.base() / "slash");
    struct Case {
        std::filesystem::path root;
        std::string reason;  // empty: accepted
    };
    // The link to "/" is refused as the top of the file system too, so the root is judged after
    // the link is followed. home/.local lies below home and the test root lies beside it, so both
    // pass.
    const Case cases[] = {
        {"/", "top of the file system"},
        {"/.", "top of the file system"},
        {tmp.base() / "slash", "top of the file system"},  // "/" reached through a link
        {home, "it is the home folder"},
        {home.parent_path(), "it holds the home folder"},
        {tmp.base(), "it holds the home folder"},
        {home / ".local", ""},
        {tmp.root(), ""},
    };
    for (const auto& c : cases) {
        // home is passed as the layout's home folder, and the home checks compare each root with
        // it.
        const InstallLayout layout = InstallLayout::under(c.root, home);
        const std::string refusal = rootRefusal(layout);
        if (c.reason.empty()) {
            EXPECT_EQ(refusal, "") << c.root;
            continue;
        }
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << c.root << ": " << refusal;
        // Under a refused root the guard returns the root's refusal word for word for every path,
        // even paths far from the root such as /usr/bin/ls.
        const RootGuard guard(layout);
        for (const char* path : {"/usr/bin/ls", "/boot", "/home"}) {
            EXPECT_EQ(guard.removable(path).refusal, refusal) << c.root << " " << path;
            EXPECT_EQ(guard.tree(path).refusal, refusal) << c.root << " " << path;
        }
        // For each refused root, whatever its reason, a file in the home folder is not removable.
        EXPECT_FALSE(guard.removable((home / "file").native()).ok());
    }
}

TEST(Names, PlainAndMenuNamesEachWithTheirReason) {
    // Dots inside a name, spaces and UTF-8 letters pass both checks.
    for (const char* ok : {"a.dll", "Read Me", "kwp.ini", "x..y", "caf\xc3\xa9"}) {
        EXPECT_EQ(plainNameRefusal(ok), "") << ok;
        EXPECT_EQ(menuNameRefusal(ok), "") << ok;
    }
    // The name is quoted through printable, so a tab shows as \x09 and a backslash is doubled.
    const std::pair<std::string, std::string> bad[] = {
        {"", "Refused an empty file name."},
        {".", "Refused \".\" as a file name: it names a folder, not an entry."},
        {"..", "Refused \"..\" as a file name: it names a folder, not an entry."},
        {"../x", "Refused \"../x\" as a file name: it holds a folder separator (\"/\" or \"\\\")."},
        {"..\\x", "Refused \"..\\\\x\" as a file name: it holds a folder separator (\"/\" or \"\\\")."},
        {"a\tb", "Refused \"a\\x09b\" as a file name: it holds control bytes."},
        {std::string("a\0b", 3), "Refused \"a\\x00b\" as a file name: it holds control bytes."},
    };
    for (const auto& [name, reason] : bad) {
        EXPECT_EQ(plainNameRefusal(name), reason);
        // The menu check refuses the same names, with wording that says "menu name".
        EXPECT_NE(menuNameRefusal(name).find("menu name"), std::string::npos) << name;
    }
    // Brackets, parentheses, commas and quotes are allowed in a plain name but refused by the menu
    // check as a menu command.
    for (const char* command : {"x)][DeleteGroup(Other)", "[ExitProgMan(1)]", "a,b", "say \"hi\"", "(x"}) {
        EXPECT_EQ(plainNameRefusal(command), "") << command;
        EXPECT_NE(menuNameRefusal(command).find("menu command"), std::string::npos) << command;
    }
}

TEST(Printable, EscapesControlBytesAndBytesThatAreNotUtf8) {
    // Well-formed UTF-8 passes unchanged. Each control byte, and each byte of a sequence that is
    // not well-formed UTF-8, is written as \xHH with upper-case hex. The C1 control is escaped
    // even though it is well-formed.
    const std::pair<std::string, std::string> cases[] = {
        {"plain /path", "plain /path"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9"},
        {"latin1 caf\xe9", "latin1 caf\\xE9"},
        {"\xc2\x85next-line", "\\xC2\\x85next-line"},  // a C1 control
        {"\xc0\xaf overlong", "\\xC0\\xAF overlong"},  // an overlong "/"
        {"\xed\xa0\x80 surrogate", "\\xED\\xA0\\x80 surrogate"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(printable(in), out);
}

// The escape character and the quote are escaped themselves, so that no name reads as an escape it
// does not hold, and no name ends its quotes early to forge a reason after them.
TEST(Printable, EscapesTheBackslashAndTheQuote) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\\x0Db.txt", "a\\\\x0Db.txt"},
        {"a\rb.txt", "a\\x0Db.txt"},
        {"x\": it is the installation root itself.", "x\\\": it is the installation root itself."},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(printable(in), out);
    // inQuotes wraps the printable form in quotes, so a quote inside the name comes out escaped.
    EXPECT_EQ(inQuotes("a\"b"), "\"a\\\"b\"");
    // A name holding the text \x0D and a name holding that byte itself must print differently; the
    // doubled backslash makes them differ.
    EXPECT_NE(printable("a\\x0Db.txt"), printable("a\rb.txt"));
}

// Characters that reorder or break the line they stand in are escaped byte by byte; their
// neighbours, and every other character, are shown as they are.
TEST(Printable, EscapesBidirectionalControlsAndLineSeparatorsButNotTheirNeighbours) {
    // Each listed control is escaped byte by byte while the letters around it stay as they are.
    // The last two cases hold characters just beside those ranges, and other invisible or spacing
    // characters, that must pass untouched.
    const std::pair<std::string, std::string> cases[] = {
        {"a\xe2\x80\xae"
         "b",
         "a\\xE2\\x80\\xAEb"},                                             // U+202E right-to-left override
        {"\xe2\x80\xaa", "\\xE2\\x80\\xAA"},                               // U+202A, first of its range
        {"\xe2\x81\xa6 \xe2\x81\xa9", "\\xE2\\x81\\xA6 \\xE2\\x81\\xA9"},  // U+2066, U+2069
        {"\xe2\x80\x8e\xe2\x80\x8f", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},    // U+200E, U+200F
        {"\xd8\x9c", "\\xD8\\x9C"},                                        // U+061C Arabic letter mark
        {"\xe2\x80\xa8\xe2\x80\xa9", "\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},    // U+2028, U+2029
        {"\xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa5 \xe2\x81\xaa",            // U+200D, U+202F, U+2065, U+206A
         "\xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa5 \xe2\x81\xaa"},
        {"\xd8\x9b \xd8\x9d \xc2\xa0", "\xd8\x9b \xd8\x9d \xc2\xa0"},  // U+061B, U+061D, U+00A0
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(printable(in), out) << out;
}

}  // namespace
}  // namespace kwu
