/*
 * Reads a queue file into memory and splits text into lines. ReadQueueFileText opens without
 * blocking and reads in 64 KiB chunks until end of file. It fails, clearing what it read, once the
 * total would pass kMaxQueueFileBytes. QueueFileLines returns views into the caller's text, so
 * that text must outlive them. Excerpt shortens untrusted text for log lines.
 */
#include "transfer/QueueFileText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillon {

namespace {

// FileDescriptor closes the descriptor on every return path, and copying is deleted so it cannot
// be closed twice.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

std::string ReadFailure(const std::string& path, int error) {
    return "无法读取 " + path + ": " + std::strerror(error);
}

}  // namespace

TQueueFileRead ReadQueueFileText(const std::string& path, std::string& contents,
                                 std::string& errorText) {
    contents.clear();
    // Non-blocking, so a named pipe put where a file belongs cannot stall the program.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT) return TQueueFileRead::Missing;
        errorText = ReadFailure(path, errno);
        return TQueueFileRead::Failed;
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // When no data is ready, as on a pipe, EAGAIN ends the read, and whatever was gathered
        // (possibly nothing) counts as the file's text.
        if (got < 0 && errno == EAGAIN) break;
        if (got < 0) {
            errorText = ReadFailure(path, errno);
            contents.clear();
            return TQueueFileRead::Failed;
        }
        if (got == 0) break;
        // The check comes before the append, so contents never passes the limit; a file of exactly
        // 16 MiB is still accepted.
        if (contents.size() + static_cast<size_t>(got) > kMaxQueueFileBytes) {
            errorText = "无法读取 " + path + ": 文件太大";
            contents.clear();
            return TQueueFileRead::Failed;
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
    return TQueueFileRead::Read;
}

std::vector<std::string_view> QueueFileLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, next - start);
        // For example, "a\r\nb" gives "a" and "b", and "\n\n" gives two empty lines; only one CR
        // is removed per line.
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

std::string Excerpt(std::string_view text) {
    constexpr size_t kLimit = 40;
    if (text.size() <= kLimit) return std::string(text);
    size_t cut = kLimit;
    // Never cut a UTF-8 sequence in half.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace quillon
