/*
 * Holds an INI file as sections of lines in their original order, each line keeping its raw text,
 * so Serialize rewrites only the lines that were edited. index_ maps each upper-cased section name
 * to the first section of that name. Reads first call RefreshIfChanged. Writes go through Changed,
 * which only marks the file dirty when it is Buffered or inside a Batch, and otherwise rewrites it
 * through WriteOut. A read error blocks every write until a reload succeeds.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/Text.h"

namespace quillon {

namespace {

// Names may not contain the characters that would end them early on the next read.
std::string CleanName(std::string_view name, bool isKey) {
    // Drops line breaks, then "=" from keys or "]" from section names, then trims; for example,
    // key " a=b " becomes "ab".
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\r' || c == '\n') continue;
        if (isKey && c == '=') continue;
        if (!isKey && c == ']') continue;
        out.push_back(c);
    }
    return std::string(Trim(out));
}

std::string CleanValue(std::string_view value) {
    // Line breaks become blanks and the value is not trimmed, so "a\r\nb" becomes "a  b".
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

bool IsNumberedKey(std::string_view key, std::string_view prefix) {
    // The key must be the prefix followed by at least one character, all of them digits: with
    // prefix "Item", "Item12" matches but "Item" and "Item1a" do not.
    if (key.size() <= prefix.size() || !StartsWithTextAscii(key, prefix)) return false;
    for (char c : key.substr(prefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

IniFile::IniFile(std::string path, Mode mode, bool ownerOnly)
    : path_(std::move(path)), mode_(mode), ownerOnly_(ownerOnly) {
    // Loads at once; a missing file gives an empty table.
    Reload();
}

IniFile::Batch::~Batch() {
    // Only the outermost batch writes, and only for a write-through file with changes; a Buffered
    // file waits for Flush.
    if (--file_.batchDepth_ == 0 && file_.mode_ == Mode::WriteThrough && file_.dirty_)
        file_.WriteOut();
}

IniFile::FileStamp IniFile::StampOnDisk() const {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) return FileStamp{};
    // Size, modification time in nanoseconds and inode together. The inode changes when the file
    // is replaced by rename, even if size and time match. A missing file gives the default stamp,
    // with size -1.
    return FileStamp{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     static_cast<std::uint64_t>(st.st_ino)};
}

bool IniFile::Reload() {
    std::string text;
    sections_.clear();
    dirty_ = false;
    lastError_.clear();
    readError_.clear();
    stamp_ = StampOnDisk();
    // A file this large is no settings or sites file (a mistake, or damage): reading it would only
    // fill the memory, and writing this run's view over it would lose it.
    if (stamp_.size > kMaxIniFileSize) {
        readError_ = "无法读取 " + path_ + ": 文件太大 (" + std::to_string(stamp_.size) + " 字节)";
        lastError_ = readError_;
        // Parse("") still creates sections_[0], which later code indexes.
        Parse("");
        return false;
    }
    bool read = ReadWholeFile(path_, text);
    // errno is read at once, before any other call can change it; it matters only when the read
    // failed.
    int error = errno;
    if (!read) text.clear();
    // Only a file that is not there starts empty (ENOTDIR: a folder of its path is a file, so it
    // cannot be there); any other failure leaves its content unknown.
    bool missing = error == ENOENT || error == ENOTDIR;
    if (!read && !missing) {
        readError_ = "无法读取 " + path_ + ": " + std::strerror(error);
        lastError_ = readError_;
    }
    Parse(text);
    return readError_.empty();
}

IniFile IniFile::FromText(std::string_view text) {
    IniFile file("", Mode::Buffered);
    // The constructor's Reload already added an empty sections_[0], and Parse always appends a new
    // one, so the list is cleared first.
    file.sections_.clear();
    file.Parse(text);
    return file;
}

// Parse appends to sections_ and never clears it, so callers empty it first. The lines are split
// on "\n", and trailing carriage returns are removed.
void IniFile::Parse(std::string_view text) {
    sections_.push_back(Section{});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        std::string_view trimmed = Trim(raw);
        if (!trimmed.empty() && trimmed.front() == '[') {
            // A header without "]" names the rest of the line, as the classic reader does.
            std::string_view name = trimmed.substr(1);
            size_t close = name.find(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            sections_.push_back(Section{CleanName(name, false), std::string(raw), {}});
            continue;
        }
        Line line;
        line.raw = std::string(raw);
        size_t eq = raw.find('=');
        // Comments starting with ";", lines without "=", and lines whose key cleans to empty keep
        // only their raw text. For example, "  Port = 21 " gives key "Port" and value "21".
        if (eq != std::string_view::npos && !trimmed.empty() && trimmed.front() != ';') {
            std::string key = CleanName(raw.substr(0, eq), true);
            if (!key.empty()) {
                line.key = std::move(key);
                line.value = std::string(Trim(raw.substr(eq + 1)));
            }
        }
        sections_.back().lines.push_back(std::move(line));
    }
    RebuildIndex();
}

void IniFile::RebuildIndex() {
    index_.clear();
    // emplace leaves an existing entry alone, so the first of duplicate section names stays
    // indexed. Index starts at 1 because sections_[0] has no name.
    for (size_t i = 1; i < sections_.size(); ++i)
        index_.emplace(UpperCaseAscii(sections_[i].name), i);
}

void IniFile::RefreshIfChanged() const {
    // Only a write-through file is shared with other writers; unflushed changes are never dropped.
    if (mode_ != Mode::WriteThrough || dirty_) return;
    // Reload runs even from const readers, so callers must not hold Section or Line pointers
    // across a read.
    if (StampOnDisk() != stamp_) const_cast<IniFile*>(this)->Reload();
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    // Names are stored cleaned (see CleanName), so a name is looked up the way it would be stored.
    auto it = index_.find(UpperCaseAscii(CleanName(name, false)));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

IniFile::Section& IniFile::SectionForWrite(std::string_view name) {
    // The section is stored under its cleaned name, so that is the one a later write must find.
    std::string clean = CleanName(name, false);
    // A new section goes at the end, with a header built from its cleaned name.
    if (Section* existing = FindSection(clean)) return *existing;
    sections_.push_back(Section{clean, "[" + clean + "]", {}});
    index_.emplace(UpperCaseAscii(clean), sections_.size() - 1);
    return sections_.back();
}

const IniFile::Line* IniFile::FindKey(const Section& section, std::string_view key) const {
    std::string wanted = CleanName(key, true);
    // Linear scan; the first matching key wins, as Value reads it.
    for (const Line& line : section.lines)
        if (!line.key.empty() && SameTextAscii(line.key, wanted)) return &line;
    return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const {
    RefreshIfChanged();
    return FindSection(section) != nullptr;
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const {
    return Value(section, key).has_value();
}

std::vector<std::string> IniFile::SectionNames() const {
    RefreshIfChanged();
    std::vector<std::string> names;
    for (size_t i = 1; i < sections_.size(); ++i) {
        auto it = index_.find(UpperCaseAscii(sections_[i].name));
        // Only the section the index points to is listed, so a duplicate name appears once.
        if (it != index_.end() && it->second == i) names.push_back(sections_[i].name);
    }
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    RefreshIfChanged();
    std::vector<std::string> names;
    if (const Section* s = FindSection(section)) {
        for (const Line& line : s->lines) {
            if (line.key.empty()) continue;
            bool seen = false;
            // Keys are deduplicated without regard to letter case, keeping the first spelling.
            for (const auto& name : names) seen = seen || SameTextAscii(name, line.key);
            if (!seen) names.push_back(line.key);
        }
    }
    return names;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    RefreshIfChanged();
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    const Line* line = FindKey(*s, key);
    if (!line) return std::nullopt;
    return line->value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto value = Value(section, key);
    return value ? *value : std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    auto value = Value(section, key);
    if (!value) return defaultValue;
    return ParseInt32(*value).value_or(defaultValue);
}

std::int64_t IniFile::ReadInt64(std::string_view section, std::string_view key,
                                std::int64_t defaultValue) const {
    auto value = Value(section, key);
    if (!value) return defaultValue;
    return ParseInt64(*value).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadList(std::string_view section,
                                           std::string_view prefix) const {
    std::vector<std::string> items;
    // Numbering starts at 1 and stops at the first absent or empty value: Item1, Item2 and Item4
    // give two items.
    for (int n = 1;; ++n) {
        auto value = Value(section, std::string(prefix) + std::to_string(n));
        if (!value || value->empty()) break;
        items.push_back(std::move(*value));
    }
    return items;
}

bool IniFile::Changed() {
    dirty_ = true;
    // Returns true while a write is deferred; otherwise the result of the rewrite.
    if (mode_ == Mode::Buffered || batchDepth_ > 0) return true;
    return WriteOut();
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    RefreshIfChanged();
    std::string cleanKey = CleanName(key, true);
    if (cleanKey.empty()) return false;
    Section& s = SectionForWrite(section);
    std::string cleanValue = CleanValue(value);
    for (Line& line : s.lines) {
        if (!line.key.empty() && SameTextAscii(line.key, cleanKey)) {
            // An unchanged value returns true without touching the file.
            if (line.value == cleanValue) return true;
            line.value = cleanValue;
            // edited makes Serialize emit key=value instead of the raw text, so the line's
            // original spacing is lost.
            line.edited = true;
            return Changed();
        }
    }
    // New keys go after the section's last key, so trailing blank lines and comments stay last.
    size_t insertAt = s.lines.size();
    // Only lines whose raw text is blank are stepped over. With lines [a=1, blank, blank], the new
    // key goes at position 1.
    while (insertAt > 0 && s.lines[insertAt - 1].key.empty() &&
           Trim(s.lines[insertAt - 1].raw).empty())
        --insertAt;
    Line line;
    line.key = cleanKey;
    line.value = cleanValue;
    line.edited = true;
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
    return Changed();
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteList(std::string_view section, std::string_view prefix,
                        const std::vector<std::string>& items) {
    RefreshIfChanged();
    {
        // The batch turns the removal and every WriteString into one rewrite when this block ends.
        Batch batch(*this);
        Section& s = SectionForWrite(section);
        std::erase_if(s.lines, [&](const Line& line) { return IsNumberedKey(line.key, prefix); });
        // Marked dirty so that an empty list still rewrites the file after the old numbered keys
        // are removed.
        dirty_ = true;
        for (size_t i = 0; i < items.size(); ++i)
            WriteString(section, std::string(prefix) + std::to_string(i + 1), items[i]);
    }
    // For a write-through file, dirty_ is still set only if the batch's rewrite failed.
    return mode_ == Mode::Buffered || !dirty_;
}

bool IniFile::EraseKey(std::string_view section, std::string_view key) {
    RefreshIfChanged();
    Section* s = FindSection(section);
    // A missing section or key succeeds without writing; every line with the key is removed.
    if (!s) return true;
    std::string wanted = CleanName(key, true);
    size_t before = s->lines.size();
    std::erase_if(s->lines, [&](const Line& line) {
        return !line.key.empty() && SameTextAscii(line.key, wanted);
    });
    return s->lines.size() == before ? true : Changed();
}

bool IniFile::EraseSection(std::string_view section) {
    RefreshIfChanged();
    std::string wanted = UpperCaseAscii(CleanName(section, false));
    size_t before = sections_.size();
    // The loop runs backwards so each erase leaves the indexes still to visit in place, and it
    // stops before sections_[0]. Every section with the name is removed.
    for (size_t i = sections_.size(); i-- > 1;)
        if (UpperCaseAscii(sections_[i].name) == wanted)
            sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
    if (sections_.size() == before) return true;
    // Removed sections shift the positions of later ones, so the index is rebuilt.
    RebuildIndex();
    return Changed();
}

std::string IniFile::Serialize() const {
    std::string out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        // sections_[0] has no header. Every line ends with "\n", so CRLF files come back with LF
        // endings and a last line gains a newline.
        if (i > 0) out += s.header + "\n";
        for (const Line& line : s.lines) {
            out += line.edited ? line.key + "=" + line.value : line.raw;
            out += "\n";
        }
    }
    return out;
}

bool IniFile::WriteOut() {
    bool written = TryWriteOut();
    // The observer hears every attempt, including one refused because of a read error.
    if (writeObserver_) writeObserver_(lastError_);
    return written;
}

bool IniFile::TryWriteOut() {
    if (!readError_.empty()) {
        lastError_ = readError_ + " (left unchanged, so that nothing in it is lost)";
        return false;
    }
    std::string error;
    // Permissions 0600 are forced on an owner-only file; otherwise 0644 applies only when the file
    // is new.
    if (!WriteFileAtomically(path_, Serialize(), ownerOnly_ ? 0600 : 0644, ownerOnly_, error)) {
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    dirty_ = false;
    // The stamp is taken after the write, so this program's own rewrite does not trigger a reload.
    stamp_ = StampOnDisk();
    return true;
}

bool IniFile::Flush() {
    if (!dirty_) return true;
    return WriteOut();
}

}  // namespace quillon
