// Saving replaces a map the way a careful editor does: through symbolic
// links, never over a read-only file, with nothing left beside the map.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "files/FilesTestUtil.h"
#include "files/MapFile.h"
#include "files/SafeFile.h"
#include "model/GameMap.h"
#include "support/MapParams.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

namespace {

std::unique_ptr<CGameMap> SmallMap(const char* name) {
    auto map = NewMap({.columns = 8, .rows = 6, .maxCities = 2, .maxVillages = 6});
    map->name = name;
    map->hasName = true;
    return map;
}

std::string NameIn(const std::string& path) {
    auto map = LoadFromFile(path);
    return map ? map->name : "(unreadable)";
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(SafeSave, LinksAreFollowedAndKept) {
    ScratchDir dir;
    CollectMessages messages;
    mkdir(dir.File("maps").c_str(), 0777);
    auto first = SmallMap("First");
    ASSERT_EQ(SaveToFile(*first, dir.File("maps/real.qv2"), 0), 1);
    // A relative link to a link to the map.
    ASSERT_EQ(symlink("maps/real.qv2", dir.File("inner.qv2").c_str()), 0);
    ASSERT_EQ(symlink("inner.qv2", dir.File("outer.qv2").c_str()), 0);
    auto second = SmallMap("Second");
    ASSERT_EQ(SaveToFile(*second, dir.File("outer.qv2"), 0), 1);
    struct stat st;
    ASSERT_EQ(lstat(dir.File("outer.qv2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(dir.File("inner.qv2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(NameIn(dir.File("maps/real.qv2")), "Second");

    // A dangling link: the map is created where it points.
    ASSERT_EQ(symlink("maps/new.qv2", dir.File("dangling.qv2").c_str()), 0);
    ASSERT_EQ(SaveToFile(*first, dir.File("dangling.qv2"), 0), 1);
    EXPECT_EQ(NameIn(dir.File("maps/new.qv2")), "First");
    EXPECT_EQ(Sorted(dir.Entries()), (std::vector<std::string>{"dangling.qv2", "inner.qv2", "maps", "outer.qv2"}));
    EXPECT_TRUE(messages.texts.empty());
}

TEST(SafeSave, ReadOnlyFileIsRefusedAndPermissionsAreKept) {
    ScratchDir dir;
    CollectMessages messages;
    const std::string path = dir.File("map.qv2");
    auto map = SmallMap("Kept");
    ASSERT_EQ(SaveToFile(*map, path, 0), 1);
    chmod(path.c_str(), 0640);
    ASSERT_EQ(SaveToFile(*map, path, 0), 1);
    EXPECT_EQ(ModeOf(path), 0640u);

    chmod(path.c_str(), 0444);
    map->name = "Changed";
    EXPECT_EQ(SaveToFile(*map, path, 0), 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Error open or create file " + path + ".\n"});
    EXPECT_EQ(NameIn(path), "Kept");
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"map.qv2"});
}

TEST(SafeSave, DebrisOfKilledSavesIsRemovedButNotALiveOne) {
    ScratchDir dir;
    CollectMessages messages;
    const std::string path = dir.File("map.qv2");
    // What killed saves leave: a hidden file named after the map.
    for (const char* name : {".map.qv2.Ab3xZ9", ".map.qv2.000000"}) WritePlain(dir.File(name), "half a map");
    // Not debris of this map: another map's, a name of another pattern, and
    // a save of the same map that is still running (it holds its lock).
    for (const char* name : {".other.qv2.Ab3xZ9", ".map.qv2.short", ".map.qv2.Ab3-Z9"}) WritePlain(dir.File(name), "x");
    WritePlain(dir.File(".map.qv2.LiVe01"), "being written");
    int live = open(dir.File(".map.qv2.LiVe01").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    auto map = SmallMap("Saved");
    ASSERT_EQ(SaveToFile(*map, path, 0), 1);
    close(live);
    EXPECT_EQ(Sorted(dir.Entries()), (std::vector<std::string>{".map.qv2.Ab3-Z9", ".map.qv2.LiVe01", ".map.qv2.short",
                                                               ".other.qv2.Ab3xZ9", "map.qv2"}));
    EXPECT_EQ(NameIn(path), "Saved");
}

TEST(SafeSave, NamesAtTheFileSystemsLimitStillSave) {
    ScratchDir dir;
    CollectMessages messages;
    const long limit = pathconf(dir.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    const std::string longest = dir.File(std::string(static_cast<size_t>(limit) - 4, 'm') + ".qv2");
    auto map = SmallMap("Long");
    for (int i = 0; i < 2; ++i) ASSERT_EQ(SaveToFile(*map, longest, 0), 1);
    EXPECT_EQ(NameIn(longest), "Long");
    EXPECT_EQ(dir.Entries().size(), 1u);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(SafeSave, AbandonedFileLeavesNothingAndTheTargetAsItWas) {
    // Both ways: the unnamed file, and the named one of other file systems.
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "named file");
        UseUnnamedFiles(unnamed);
        ScratchDir dir;
        const std::string path = dir.File("map.qv2");
        WritePlain(path, "old");
        {
            CSafeFile file;
            ASSERT_EQ(file.Open(path), CSafeFile::kOpened);
            ASSERT_EQ(write(file.Descriptor(), "new", 3), 3);
            // While it is written, a named file is there and locked.
            EXPECT_EQ(dir.Entries().size(), unnamed ? 1u : 2u);
            for (const std::string& name : dir.Entries()) {
                if (name == "map.qv2") continue;
                int fd = open(dir.File(name).c_str(), O_RDONLY);
                EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
                close(fd);
            }
        }  // dropped without Commit
        EXPECT_EQ(ReadGz(path), "old");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"map.qv2"});
        CSafeFile file;
        ASSERT_EQ(file.Open(path), CSafeFile::kOpened);
        ASSERT_EQ(write(file.Descriptor(), "new", 3), 3);
        ASSERT_EQ(file.Commit(), 1);
        EXPECT_EQ(ReadGz(path), "new");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"map.qv2"});
    }
    UseUnnamedFiles(true);
}

TEST(SafeSave, SameExistingFileFollowsLinks) {
    ScratchDir dir;
    WritePlain(dir.File("a"), "x");
    WritePlain(dir.File("b"), "x");
    ASSERT_EQ(symlink("a", dir.File("link").c_str()), 0);
    EXPECT_TRUE(SameExistingFile(dir.File("a"), dir.File("link")));
    EXPECT_FALSE(SameExistingFile(dir.File("a"), dir.File("b")));
    EXPECT_FALSE(SameExistingFile(dir.File("a"), dir.File("missing")));
}

TEST(SafeSave, APipeIsWrittenToNotReplaced) {
    ScratchDir dir;
    CollectMessages messages;
    const std::string path = dir.File("pipe.qv2");
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    // Holding both ends keeps the writer's open from waiting for a reader.
    int end = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(end, 0);
    auto map = SmallMap("Piped");
    EXPECT_EQ(SaveToFile(*map, path, 0), 1);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    unsigned char head[2] = {};
    EXPECT_EQ(read(end, head, 2), 2);
    EXPECT_EQ(head[0], 0x1f);  // the gzip stream came through the pipe
    close(end);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pipe.qv2"});
}

TEST(SafeSave, SignalsAndFileSizeLimitsLeaveNothing) {
    ScratchDir dir;
    const std::string path = dir.File("map.qv2");
    WritePlain(path, "old");
    // The named file of the other file systems, ended by each catchable
    // signal while it is being written.
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(sig);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UseUnnamedFiles(false);
            CSafeFile file;
            if (file.Open(path) != CSafeFile::kOpened || write(file.Descriptor(), "new", 3) != 3) _exit(2);
            raise(sig);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"map.qv2"});
    }
    // Over a file-size limit the save fails instead of the process ending.
    for (bool unnamed : {true, false}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UseUnnamedFiles(unnamed);
            // Far below what the map compresses to.
            struct rlimit limit = {64, 64};
            setrlimit(RLIMIT_FSIZE, &limit);
            CGameMap map = MakeMap({.columns = 200, .rows = 200, .maxCities = 2, .maxVillages = 6});
            _exit(SaveToFile(map, path, 0) == 0 ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"map.qv2"});
    }
    EXPECT_TRUE(ReadGz(path) == "old");
}
