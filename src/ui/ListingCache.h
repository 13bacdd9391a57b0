#pragma once
// The remote pane's listing cache: the raw listing of every remote directory listed in this
// session, each in a temporary file, so that going back to a directory needs no second LIST.
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct TListingCacheEntry {
    std::string Path;  // remote path with trailing separator
    std::string File;  // temporary file holding the raw lines
};

class TListingCache {
  public:
    // Files go to directory (the system's temporary directory by default).
    explicit TListingCache(std::string directory = {});
    ~TListingCache();
    TListingCache(const TListingCache&) = delete;
    TListingCache& operator=(const TListingCache&) = delete;

    bool Contains(std::string_view path) const;
    const TListingCacheEntry* Find(std::string_view path) const;
    // In order of creation.
    const std::vector<TListingCacheEntry>& Entries() const { return entries_; }

    // Creates a temporary file named "ftp…", adds an entry for path and opens the file for the
    // listing lines that follow. False when path already has an entry or no file can be created.
    bool BeginWriting(std::string_view path);
    bool Writing() const { return out_.is_open(); }
    // Appends one raw line to the file being written; nothing when none is.
    void WriteLine(std::string_view line);
    void EndWriting();
    // Drops the entry being written: its listing did not complete.
    void AbandonWriting();

    // The non-empty lines cached for path. nullopt when there is no entry, or when its file has
    // gone (the entry is then dropped, so the caller lists from the server).
    std::optional<std::vector<std::string>> Read(std::string_view path);

    // Deletes the entry's file and removes the entry.
    void Drop(std::string_view path);
    // Deletes every file and empties the cache.
    void Flush();
    // Empties the list of entries for a new connection. The files are kept until the next Flush,
    // so that none is left behind in the temporary directory.
    void Forget();

  private:
    std::string directory_;
    std::vector<TListingCacheEntry> entries_;
    std::vector<std::string> forgottenFiles_;
    std::ofstream out_;
    std::string writingFile_;
};

}  // namespace quillon
