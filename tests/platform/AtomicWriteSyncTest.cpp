// An atomic write reaches the disk whole: the new file's data, and after the rename the folder
// entry that names it. fsync is interposed for this test program so that every sync can be seen
// with what it was called on and what the file held at that moment.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"
#include "transfer/QueueFile.h"
#include "transfer/RestartFile.h"
#include "transfer/SiteQueueFile.h"

namespace {

// One fsync as seen: folder is true when the descriptor names a directory, and watchedContents is
// what the watched file held at that moment.
struct SyncSeen {
    std::string path;  // what the descriptor names
    bool folder = false;
    std::string watchedContents;  // the watched file's contents when the sync ran
};

std::mutex syncMutex;
std::string watchedFile;  // empty: syncs are not recorded
// Shared between the interposed fsync and SyncRecorder, always under syncMutex.
std::vector<SyncSeen> syncsSeen;

// Resolves the descriptor through its /proc/self/fd link; readlink does not end the buffer with a
// null, so its returned length builds the string, and a failure gives an empty path.
std::string DescriptorPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

// This definition takes the place of the C library's fsync in this program. The real one is looked
// up once through RTLD_NEXT, and the record is taken under the lock before the real sync runs.
extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard<std::mutex> lock(syncMutex);
        if (!watchedFile.empty()) {
            struct stat st {};
            SyncSeen seen{DescriptorPath(fd), fstat(fd, &st) == 0 && S_ISDIR(st.st_mode), {}};
            quillon::ReadWholeFile(watchedFile, seen.watchedContents);
            syncsSeen.push_back(std::move(seen));
        }
    }
    // If the lookup failed, fsync reports success without syncing.
    return real ? real(fd) : 0;
}

namespace quillon::test {
namespace {

// Records the syncs while it lives.
class SyncRecorder {
  public:
    // Starts recording for one file and drops earlier records; the destructor stops recording, and
    // Seen copies what has been gathered.
    explicit SyncRecorder(const std::string& file) {
        std::lock_guard<std::mutex> lock(syncMutex);
        watchedFile = file;
        syncsSeen.clear();
    }
    ~SyncRecorder() {
        std::lock_guard<std::mutex> lock(syncMutex);
        watchedFile.clear();
    }
    std::vector<SyncSeen> Seen() const {
        std::lock_guard<std::mutex> lock(syncMutex);
        return syncsSeen;
    }
};

// DescriptorPath gives a resolved path, so the temp folder is resolved the same way before
// comparing; on failure the path is used as given.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

TEST(AtomicWrite, EveryWriterSyncsTheNewFileThenItsFolderAfterTheRename) {
    const std::vector<TQueueEntry> entries = {{qkFileDownload, "/pub/a.bin", "1", "/tmp/a.bin"}};
    struct Case {
        const char* what;
        const char* name;
        std::function<bool(const std::string& folder, const std::string& path, std::string&)> write;
    } cases[] = {
        {"a plain atomic write", "plain.txt",
         [](const std::string&, const std::string& path, std::string& error) {
             return WriteFileAtomically(path, "new contents\n", 0644, false, error);
         }},
        {"a queue file", "saved.qqf",
         [&](const std::string&, const std::string& path, std::string& error) {
             return SaveQueueFile(path, entries, error);
         }},
        {"a site-queue file", "saved.qsq",
         [&](const std::string&, const std::string& path, std::string& error) {
             TSiteQueueHost host;
             host.host = "ftp.example.com";
             host.anonymous = true;
             return SaveSiteQueue(path, host, entries, error);
         }},
        {"the restart file", kRestartFileName,
         [&](const std::string& folder, const std::string&, std::string& error) {
             return WriteRestartFile(folder + "/", entries, error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Write(c.name, "old contents\n");
        std::vector<SyncSeen> seen;
        std::string error;
        {
            SyncRecorder recorder(path);
            // The restart writer is handed the folder with a trailing slash and picks the file
            // name itself; the others get the full path.
            ASSERT_TRUE(c.write(dir.path(), path, error)) << error;
            // The records are copied while the recorder lives, before its destructor stops
            // recording.
            seen = recorder.Seen();
        }
        std::string written;
        ASSERT_TRUE(ReadWholeFile(path, written));
        ASSERT_NE(written, "old contents\n");

        // Both indices start at seen.size(), meaning not found; fileSync becomes the first sync of
        // a non-folder, and folderSync the last sync of the temp folder itself.
        size_t fileSync = seen.size();
        size_t folderSync = seen.size();
        for (size_t i = 0; i < seen.size(); ++i) {
            if (!seen[i].folder && fileSync == seen.size()) fileSync = i;
            if (seen[i].folder && seen[i].path == RealPath(dir.path())) folderSync = i;
        }
        ASSERT_LT(fileSync, seen.size()) << "the new file's data was never synced";
        ASSERT_LT(folderSync, seen.size()) << "the folder was never synced after the rename";
        EXPECT_LT(fileSync, folderSync);
        // The folder sync must already see the new contents at the file's final name, so the
        // rename came before it.
        EXPECT_EQ(seen[folderSync].watchedContents, written)
            << "the folder was synced before the new file took the old one's place";
    }
}

}  // namespace
}  // namespace quillon::test
