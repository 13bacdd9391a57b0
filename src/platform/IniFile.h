#pragma once
// INI files with the rules of the classic private-profile services:
//  - section and key names compare without ASCII letter case; the first of duplicate names wins;
//  - values are single-line text (line breaks written into a value become blanks);
//  - integers are decimal text, and a value that is not a number reads as the caller's default;
//  - booleans are written "1"/"0" and read as true for any non-zero integer;
//  - numbered lists (prefix1, prefix2, ...) are read up to the first absent or empty key and
//    written as 1..N without gaps.
// Lines the program does not understand (comments, junk, unknown sections and keys) survive every
// rewrite unchanged. The file is always replaced atomically, never left half-written.
//
// Two modes: WriteThrough writes the file on every change (quillon.ini; other programs and the
// user may edit it, so reads notice a changed file and reload); Buffered keeps changes in memory
// until Flush() (sites.ini, stats.dat).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon {

// Larger files are refused as unreadable (ReadError), never loaded or overwritten.
inline constexpr std::int64_t kMaxIniFileSize = 64 * 1024 * 1024;

class IniFile {
  public:
    enum class Mode { WriteThrough, Buffered };

    // Loads the file when it exists. ownerOnly: the file holds passwords, so it is created (and
    // rewritten) readable by its owner only.
    IniFile(std::string path, Mode mode, bool ownerOnly = false);

    const std::string& path() const { return path_; }
    // Text of the last failure to read or write the file; empty when the last access worked.
    const std::string& LastError() const { return lastError_; }
    // Why a file that exists could not be read (no permission, a folder in its place, ...); empty
    // when it was read or does not exist. Such a file is never written until a reload reads it:
    // replacing it with what this run knows would lose everything it holds.
    const std::string& ReadError() const { return readError_; }

    // A table read from text rather than from a file (an imported file, converted first); it is
    // never written.
    static IniFile FromText(std::string_view text);

    // Re-reads the file, dropping unflushed changes. A missing file loads as empty (no error); one
    // that cannot be read loads as empty too, with ReadError set.
    bool Reload();
    // Writes pending changes (Buffered mode); true when the file is up to date.
    bool Flush();
    bool Dirty() const { return dirty_; }

    bool SectionExists(std::string_view section) const;
    // Present, even with an empty value.
    bool KeyExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    std::int64_t ReadInt64(std::string_view section, std::string_view key,
                           std::int64_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    std::vector<std::string> ReadList(std::string_view section, std::string_view prefix) const;

    // Each returns false when a write-through could not reach the file (see LastError); the value
    // is kept in memory all the same.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    bool WriteList(std::string_view section, std::string_view prefix,
                   const std::vector<std::string>& items);
    bool EraseKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);

    // Groups many write-through changes into one rewrite of the file, written when the outermost
    // batch ends.
    class Batch {
      public:
        explicit Batch(IniFile& file) : file_(file) { ++file_.batchDepth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        IniFile& file_;
    };

    // The text the file would be written with.
    std::string Serialize() const;

    // Hears every attempt to write the file: the error text, empty when it was written.
    using WriteObserver = std::function<void(const std::string& error)>;
    void ObserveWrites(WriteObserver observer) { writeObserver_ = std::move(observer); }

  private:
    struct Line {
        std::string raw;  // original text; used as written while the line is unchanged
        std::string key;  // empty for lines that are not key=value
        std::string value;
        bool edited = false;
    };
    struct Section {
        std::string name;
        std::string header;  // raw header line; empty for the lines before the first section
        std::vector<Line> lines;
    };
    struct FileStamp {
        std::int64_t size = -1;
        std::int64_t mtimeNs = 0;
        std::uint64_t inode = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };

    void Parse(std::string_view text);
    void RebuildIndex();
    void RefreshIfChanged() const;
    FileStamp StampOnDisk() const;
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    Section& SectionForWrite(std::string_view name);
    const Line* FindKey(const Section& section, std::string_view key) const;
    bool Changed();
    bool WriteOut();
    bool TryWriteOut();

    std::string path_;
    Mode mode_;
    bool ownerOnly_;
    std::vector<Section> sections_;  // sections_[0] holds the lines before the first header
    std::unordered_map<std::string, size_t> index_;  // upper-cased name -> first section
    bool dirty_ = false;
    int batchDepth_ = 0;
    FileStamp stamp_;
    mutable std::string lastError_;
    std::string readError_;
    WriteObserver writeObserver_;
};

}  // namespace quillon
