// The private folder of fetched files, the local names of remote files, and programs started
// without waiting for them.
#include "platform/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/Files.h"
#include "platform/PollEventLoop.h"
#include "support/ProgramStub.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Only the last path component is kept; '.', '..', empty and trailing-slash names become "file",
// and control bytes and NUL become '_', while a leading dash and backslashes stay. Names are cut
// to 255 bytes while keeping the extension, so 300 x's plus ".txt" keep 251 x's; without an
// extension the name is simply cut to 255 bytes.
TEST(SafeLocalFileName, NoRemoteNameLeadsOutOfItsFolder) {
    const struct {
        std::string remote, local;
    } cases[] = {
        {"report.txt", "report.txt"},
        {"名称 with space.txt", "名称 with space.txt"},
        {"../../etc/passwd", "passwd"},
        {"..", "file"},
        {".", "file"},
        {"", "file"},
        {"dir/", "file"},
        {"a\nb\x01"
         "c.txt",
         "a_b_c.txt"},
        {std::string("nul\0name", 8), "nul_name"},
        {"-rf", "-rf"},
        {"back\\slash", "back\\slash"},
        {std::string(300, 'x') + ".txt", std::string(251, 'x') + ".txt"},
        {std::string(299, 'x') + "名", std::string(255, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeLocalFileName(c.remote), c.local) << c.remote;
}

TEST(PrivateFolder, EveryFileHasAFreshFolderNobodyElseMayEnter) {
    TempDir parent;
    std::string inside;
    {
        // No folder exists until the first PlaceFor; then one is made under the parent with a
        // quillon- prefix and mode 0700.
        TPrivateFolder folder(parent.path());
        EXPECT_TRUE(folder.Path().empty()) << "nothing is made before it is needed";
        std::string error;
        const std::string first = folder.PlaceFor("../../../outside.txt", error);
        const std::string second = folder.PlaceFor("/abs/outside.txt", error);
        ASSERT_FALSE(first.empty()) << error;
        ASSERT_FALSE(second.empty()) << error;
        inside = folder.Path();
        EXPECT_EQ(inside.rfind(parent.path() + "/quillon-", 0), 0u) << inside;
        struct stat info {};
        ASSERT_EQ(stat(inside.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // Each place lies under the folder even after resolving, keeps only the last component of
        // the remote name, and has an existing parent folder, so two remote files named alike get
        // different paths.
        for (const std::string& place : {first, second}) {
            EXPECT_EQ(place.rfind(inside, 0), 0u) << place;
            EXPECT_EQ(std::filesystem::path(place).filename(), "outside.txt");
            EXPECT_EQ(std::filesystem::weakly_canonical(place).string().rfind(inside, 0), 0u);
            EXPECT_TRUE(DirectoryExists(std::filesystem::path(place).parent_path().string()));
        }
        EXPECT_NE(first, second) << "two files of one name never meet";
        std::string written;
        ASSERT_TRUE(WriteFileAtomically(first, "data", 0600, false, written)) << written;
    }
    // Destroying the TPrivateFolder removes its folder along with the file written into it,
    // leaving the parent empty.
    EXPECT_FALSE(DirectoryExists(inside)) << "the folder goes with the program";
    EXPECT_TRUE(std::filesystem::is_empty(parent.path()));
}

TEST(PrivateFolder, AFolderThatCannotBeMadeIsSaid) {
    TPrivateFolder folder("/nonexistent-quillon-parent");
    std::string error;
    // A parent that does not exist gives an empty path and an error text.
    EXPECT_EQ(folder.PlaceFor("a.txt", error), "");
    EXPECT_FALSE(error.empty());
}

TEST(StartProgram, HandsEachArgumentOverWholeAndSaysWhetherItRan) {
    PollEventLoop loop;
    ProgramStub stub;
    const std::vector<std::string> argv{stub.program, "/tmp/a file with spaces.txt", "-x",
                                        "\"quoted\"", ""};
    EXPECT_EQ(StartProgram(argv), TProgramStart::Started);
    // The arguments arrive one by one exactly as given, spaces, quotes and the empty string
    // included.
    EXPECT_EQ(stub.Arguments(loop), std::vector<std::string>(argv.begin() + 1, argv.end()));
    // A missing absolute path or a name absent from PATH gives NotFound, while an empty argument
    // list or a plain file written by TempDir gives NotStarted.
    EXPECT_EQ(StartProgram({"/nonexistent/quillon-viewer", "x"}), TProgramStart::NotFound);
    EXPECT_EQ(StartProgram({"quillon-no-such-program-on-path"}), TProgramStart::NotFound);
    EXPECT_EQ(StartProgram({}), TProgramStart::NotStarted);
    TempDir dir;
    const std::string notExecutable = dir.Write("plain", "#!/bin/sh\n");
    EXPECT_EQ(StartProgram({notExecutable}), TProgramStart::NotStarted);
}

TEST(FindOnPath, FindsExecutablesOnly) {
    // A bare name is looked up on PATH, an absolute path is returned as given, and an empty name
    // finds nothing.
    EXPECT_EQ(FindOnPath("sh").empty(), false);
    EXPECT_EQ(FindOnPath("quillon-no-such-program-on-path"), "");
    EXPECT_EQ(FindOnPath(""), "");
    EXPECT_EQ(FindOnPath("/bin/sh"), "/bin/sh");
}

}  // namespace
}  // namespace quillon::test
