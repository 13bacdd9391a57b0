/*
 * Writes and reads site-queue files. FormatSiteQueueFile emits a [HOSTINFO] section of KEY=value
 * lines and then a [FILES] section of quoted entry lines. ParseSiteQueueFile reads the text back
 * line by line: it applies host keys, collects valid entries and counts the rest. SaveSiteQueue
 * first refuses host data or entries that the line format cannot hold, then writes the file
 * atomically. LoadSiteQueue resolves the command-line argument to a path, reads the file, merges
 * the parse log into the caller's log and replaces the queue only when the text was read.
 */
#include "transfer/SiteQueueFile.h"

#include "platform/Files.h"
#include "platform/PasswordScramble.h"
#include "transfer/DialUp.h"
#include "transfer/QueueFileText.h"

namespace quillon {

namespace {

// Kind, source, size text and target, the four quoted fields of an entry line in the order
// FormatSiteQueueFile writes them.
constexpr size_t kEntryFields = 4;

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A scrambled byte is the password byte plus 21; these two become a line break in the file.
bool ScramblesToLineBreak(std::string_view password) {
    // The addition wraps modulo 256: byte 245 scrambles to 10 ('\n') and byte 248 to 13 ('\r'), so
    // either would split the PASS line.
    for (unsigned char b : password) {
        unsigned char scrambled = static_cast<unsigned char>(b + 21);
        if (scrambled == '\n' || scrambled == '\r') return true;
    }
    return false;
}

// Folds only ASCII letters, so other bytes must match exactly; keys and the "QUEUE=" prefix
// compare this way.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// kNoDialEntry counts the same as an empty entry, so neither writes a DIAL line.
bool HasDialEntry(const TSiteQueueHost& host) {
    return !host.dialEntry.empty() && host.dialEntry != kNoDialEntry;
}

void AppendQuoted(std::string& line, std::string_view field) {
    line += '"';
    line += field;
    line += '"';
}

// Each field runs from the character after its opening quote to the next quote-comma pair, or to
// the line's last character when there is none. Stops as soon as there are too many fields.
std::vector<std::string_view> SplitQuotedFields(std::string_view line) {
    std::vector<std::string_view> fields;
    // The loop also runs while the count equals kEntryFields, so a fifth field can be pushed and
    // the caller's size check rejects the line without splitting the rest.
    while (!line.empty() && fields.size() <= kEntryFields) {
        // The search starts at 1 to pass the field's own opening quote; for the line "",... it
        // finds the pair at 1 and yields an empty field.
        size_t pair = line.find("\",", 1);
        if (pair == std::string_view::npos) {
            // The last field drops its first and last characters, so "x" gives x; a rest shorter
            // than two characters gives an empty field.
            fields.push_back(line.size() >= 2 ? line.substr(1, line.size() - 2)
                                              : std::string_view());
            break;
        }
        fields.push_back(line.substr(1, pair - 1));
        // Skips the quote and the comma, so the rest starts at the next field's opening quote.
        line.remove_prefix(pair + 2);
    }
    return fields;
}

// The number the leading digits of the text form (0 when there are none), or nullopt when it is
// not a kind at all.
std::optional<TQueueKind> LeadingKind(std::string_view text) {
    long long number = 0;
    // Reading stops at the first non-digit, so "3abc" counts as 3. Returning once the number
    // passes qkFileUpload also keeps a long digit run from overflowing.
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        if (number > qkFileUpload) return std::nullopt;
    }
    return QueueKindFromNumber(number);
}

std::optional<TQueueEntry> EntryFromLine(std::string_view line) {
    // Oversized lines are rejected before any splitting.
    if (line.size() > kMaxQueueLineBytes) return std::nullopt;
    std::vector<std::string_view> fields = SplitQuotedFields(line);
    if (fields.size() != kEntryFields) return std::nullopt;
    std::optional<TQueueKind> kind = LeadingKind(fields[0]);
    if (!kind) return std::nullopt;
    TQueueEntry entry{*kind, std::string(fields[1]), std::string(fields[2]),
                      std::string(fields[3])};
    // An entry that QueueEntryFault objects to is dropped and counted like a malformed line.
    if (!QueueEntryFault(entry).empty()) return std::nullopt;
    return entry;
}

// The key is everything before the first '='. A line without '=' is all key with an empty value,
// so a bare "QUIT" still sets quitAfter. Keys match in any letter case, unknown keys are ignored
// and a later line overrides an earlier one.
void ApplyHostLine(std::string_view line, TSiteQueueFile& file) {
    size_t equals = line.find('=');
    std::string_view key = line.substr(0, equals);
    std::string value(equals == std::string_view::npos ? std::string_view()
                                                       : line.substr(equals + 1));
    if (EqualsIgnoringCase(key, "HOST")) {
        // An empty HOST= keeps whatever host was set before, or none, so LoadSiteQueue does not
        // connect to an empty host.
        if (!value.empty()) file.host = value;
    } else if (EqualsIgnoringCase(key, "USER")) {
        file.user = value;
    } else if (EqualsIgnoringCase(key, "PASS")) {
        file.password = UnscramblePassword(value);
    } else if (EqualsIgnoringCase(key, "PORT")) {
        file.port = value;
    } else if (EqualsIgnoringCase(key, "QUIT")) {
        file.quitAfter = true;
    } else if (EqualsIgnoringCase(key, "DIAL")) {
        file.dialEntry = value;
    } else if (EqualsIgnoringCase(key, "HANGUP")) {
        file.hangUpAfter = true;
    }
}

}  // namespace

std::string SiteQueueHostFault(const TSiteQueueHost& host) {
    // The password is not checked here, because the file holds it scrambled; ScramblesToLineBreak
    // checks the scrambled bytes instead, and only when a PASS line will be written.
    for (const std::string* value : {&host.host, &host.port, &host.user, &host.dialEntry})
        if (HoldsLineBreak(*value)) return "主机数据含有换行符";
    if (!host.anonymous && ScramblesToLineBreak(host.password)) return "密码含有无法保存的字符";
    return {};
}

std::string FormatSiteQueueFile(const TSiteQueueHost& host,
                                const std::vector<TQueueEntry>& entries) {
    std::string text = "[HOSTINFO]\n";
    text += "HOST=" + host.host + "\n";
    // An empty port or 21 writes no PORT line, so such a file reads back with port unset.
    if (!host.port.empty() && host.port != "21") text += "PORT=" + host.port + "\n";
    if (!host.anonymous) {
        text += "USER=" + host.user + "\n";
        // Anonymous hosts get neither USER nor PASS, and reading such a file back leaves user and
        // password unset.
        text += "PASS=" + ScramblePassword(host.password) + "\n";
    }
    if (HasDialEntry(host)) text += "DIAL=" + host.dialEntry + "\n";
    if (host.hangUpAfter) text += "HANGUP=YES\n";
    if (host.quitAfter) text += "QUIT=YES\n";
    text += "\n[FILES]\n";
    for (const auto& entry : entries) {
        std::string line;
        // The kind is written as its number inside quotes, which is the form LeadingKind reads
        // back.
        AppendQuoted(line, std::to_string(static_cast<int>(entry.Kind)));
        for (const std::string* field : {&entry.Source, &entry.SizeText, &entry.Target}) {
            line += ',';
            AppendQuoted(line, *field);
        }
        text += line + "\n";
    }
    return text;
}

TSiteQueueFile ParseSiteQueueFile(std::string_view text, const std::string& fileName) {
    TSiteQueueFile file;
    // firstIgnored holds the 1-based line number of the first rejected entry line, for the single
    // summary log line.
    size_t ignored = 0;
    size_t firstIgnored = 0;
    std::vector<std::string_view> lines = QueueFileLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Sections are not tracked. Any line starting with a quote is an entry and any other
        // non-empty, non-'[' line is a host key, wherever it appears.
        if (line.empty() || line.front() == '[') continue;
        if (line.front() != '"') {
            ApplyHostLine(line, file);
            continue;
        }
        if (std::optional<TQueueEntry> entry = EntryFromLine(line)) {
            file.entries.push_back(std::move(*entry));
        } else if (ignored++ == 0) {
            firstIgnored = i + 1;
        }
    }
    if (ignored > 0)
        LogError(file.log, "站点队列文件 " + fileName + ": 忽略了 " + std::to_string(ignored) +
                               " 个无效行 (第一个在第 " + std::to_string(firstIgnored) + " 行)");
    return file;
}

bool SaveSiteQueue(const std::string& path, const TSiteQueueHost& host,
                   const std::vector<TQueueEntry>& entries, std::string& errorText) {
    errorText.clear();
    if (path.empty()) return true;
    std::string fault = SiteQueueHostFault(host);
    if (!fault.empty()) {
        errorText = "无法保存站点队列文件 " + path + ": " + fault;
        return false;
    }
    // Every entry is checked before anything is written, so any single refusal leaves the old file
    // as it was.
    for (const auto& entry : entries) {
        std::string refusal = QueueEntryRefusal(entry);
        if (!refusal.empty()) {
            errorText = "无法保存站点队列文件 " + path + ": " + refusal;
            return false;
        }
    }
    std::string why;
    // The file holds a password, however scrambled: only its owner reads it.
    if (!WriteFileAtomically(path, FormatSiteQueueFile(host, entries), 0600, false, why)) {
        errorText = "无法保存站点队列文件 " + path + " (原文件未改动): " + why;
        return false;
    }
    return true;
}

std::string SiteQueuePath(std::string_view argument) {
    constexpr std::string_view kPrefix = "QUEUE=";
    // The prefix is matched in any letter case and removed, so "queue=/a.qsq" gives "/a.qsq"; any
    // other argument is the path as it stands.
    if (argument.size() >= kPrefix.size() &&
        EqualsIgnoringCase(argument.substr(0, kPrefix.size()), kPrefix))
        argument.remove_prefix(kPrefix.size());
    return std::string(argument);
}

TSiteQueueLoad LoadSiteQueue(std::string_view argument, TTransferQueue& queue, TQueueLog& log) {
    std::string path = SiteQueuePath(argument);
    LogInfo(log, kLoadingSiteQueueLine);
    TSiteQueueLoad load;
    std::string text;
    std::string errorText;
    switch (ReadQueueFileText(path, text, errorText)) {
        case TQueueFileRead::Missing:
            LogError(log, "无法载入站点队列文件: " + path + " 不存在");
            return load;
        case TQueueFileRead::Failed:
            LogError(log, "无法载入站点队列文件: " + errorText);
            return load;
        case TQueueFileRead::Read:
            break;
    }
    // read is set only past the switch, so on Missing or Failed the queue is untouched and connect
    // stays false.
    load.read = true;
    load.file = ParseSiteQueueFile(text, path);
    // The parse log lines follow the loading line in the caller's log.
    log.insert(log.end(), load.file.log.begin(), load.file.log.end());
    // After a successful read the queue is cleared even when the file holds no valid entries, and
    // it then stays empty.
    queue.Clear();
    for (const auto& entry : load.file.entries) queue.Add(entry);
    // Connect requires the queue to be non-empty after the adds and the file to name a non-empty
    // host.
    load.connect = !queue.Empty() && load.file.host.has_value();
    // A dial entry only produces DialUpUnavailableLine's log line; nothing here dials.
    if (load.connect && !load.file.dialEntry.empty())
        LogInfo(log, DialUpUnavailableLine(load.file.dialEntry));
    return load;
}

}  // namespace quillon
