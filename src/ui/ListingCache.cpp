/*
 * Pairs each remote path with a temporary file holding its listing. At most one file is open at a
 * time, in out_, with its name in writingFile_. A listing goes through BeginWriting, then
 * WriteLine for each line, then EndWriting, or AbandonWriting when it breaks off. Read later
 * returns the stored lines. Forget moves file names to forgottenFiles_, and only Flush deletes
 * them, so the destructor, which only ends the current write, deletes no files.
 */
#include "ui/ListingCache.h"

#include <algorithm>

#include "platform/Files.h"

namespace quillon {

TListingCache::TListingCache(std::string directory)
    : directory_(directory.empty() ? TempDirectory() : std::move(directory)) {}

TListingCache::~TListingCache() {
    EndWriting();
}

// Paths are compared exactly, so a path written without its trailing separator does not match. The
// returned pointer is invalidated when entries are added or removed.
const TListingCacheEntry* TListingCache::Find(std::string_view path) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const TListingCacheEntry& e) { return e.Path == path; });
    return it == entries_.end() ? nullptr : &*it;
}

bool TListingCache::Contains(std::string_view path) const {
    return Find(path) != nullptr;
}

bool TListingCache::BeginWriting(std::string_view path) {
    // Any listing still open is closed first, so it is kept as complete unless its writes failed.
    EndWriting();
    if (Contains(path)) return false;
    std::string file = CreateUniqueTempFile(directory_, "ftp");
    if (file.empty()) return false;
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        DeleteFile(file);
        return false;
    }
    writingFile_ = file;
    // The entry is added before any line is written, so Contains is true while the listing
    // arrives.
    entries_.push_back({std::string(path), std::move(file)});
    return true;
}

void TListingCache::WriteLine(std::string_view line) {
    if (!out_.is_open()) return;
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
}

void TListingCache::EndWriting() {
    if (!out_.is_open()) return;
    out_.close();
    // A listing that could not be written completely must not be shown from the cache later.
    if (out_.fail()) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const TListingCacheEntry& e) { return e.File == writingFile_; });
        if (it != entries_.end()) Drop(it->Path);
    }
    // The failure flags are reset so that the next BeginWriting starts from a clean stream.
    out_.clear();
    writingFile_.clear();
}

void TListingCache::AbandonWriting() {
    if (!out_.is_open()) return;
    const std::string file = writingFile_;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const TListingCacheEntry& e) { return e.File == file; });
    // Drop closes the stream before it deletes the file. When no entry matches the file, the
    // stream is still closed through EndWriting.
    if (it != entries_.end()) {
        Drop(it->Path);
    } else {
        EndWriting();
    }
}

std::optional<std::vector<std::string>> TListingCache::Read(std::string_view path) {
    const TListingCacheEntry* entry = Find(path);
    if (!entry) return std::nullopt;
    std::ifstream in(entry->File, std::ios::binary);
    // An entry whose file cannot be opened or no longer exists is removed, so a second call
    // returns nullopt without retrying.
    if (!in || !FileExists(entry->File)) {
        Drop(path);
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // A trailing CR is stripped, so CR LF listings read the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

void TListingCache::Drop(std::string_view path) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const TListingCacheEntry& e) { return e.Path == path; });
    if (it == entries_.end()) return;
    // The file being written is closed before it is deleted, and Writing() then reports false.
    if (out_.is_open() && it->File == writingFile_) {
        out_.close();
        out_.clear();
        writingFile_.clear();
    }
    DeleteFile(it->File);
    entries_.erase(it);
}

void TListingCache::Flush() {
    EndWriting();
    for (const auto& entry : entries_) DeleteFile(entry.File);
    // Files of earlier connections are deleted here too.
    for (const auto& file : forgottenFiles_) DeleteFile(file);
    entries_.clear();
    forgottenFiles_.clear();
}

void TListingCache::Forget() {
    EndWriting();
    // Only the file names are moved. The files stay on disk until Flush.
    for (auto& entry : entries_) forgottenFiles_.push_back(std::move(entry.File));
    entries_.clear();
}

}  // namespace quillon
