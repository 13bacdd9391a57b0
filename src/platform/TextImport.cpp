/*
 * Reads a whole file for the importers and hands back UTF-8 text or a message. ReadImportText
 * reads with ReadCapped and refuses any NUL byte. It then keeps valid UTF-8 without its byte-order
 * mark, and only otherwise converts from CP936 through Cp936ToUtf8. The error text, not an
 * exception, tells the caller what failed.
 */
#include "platform/TextImport.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Text.h"

namespace quillon {

namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (usable()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as (iconv_t)-1, so that value marks a converter that must be
    // neither used nor closed.
    bool usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Reads at most limit + 1 bytes, so that a larger file is known to be one without reading it.
bool ReadCapped(const std::string& path, std::int64_t limit, std::string& contents,
                std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "无法读取文件 " + Quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // A directory, FIFO or device is refused before any read; when fstat itself fails, the check
    // is passed over and reading goes on.
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        close(fd);
        error = "无法读取文件 " + Quoted(path) + ": 不是普通文件.";
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "无法读取文件 " + Quoted(path) + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
        if (static_cast<std::int64_t>(contents.size()) > limit) {
            close(fd);
            error = "文件 " + Quoted(path) + " 太大, 不是站点列表.";
            return false;
        }
    }
    close(fd);
    return true;
}

}  // namespace

std::optional<std::string> Cp936ToUtf8(std::string_view bytes) {
    Converter converter("UTF-8", "CP936");
    if (!converter.usable()) return std::nullopt;
    std::string out;
    // iconv takes a non-const char** and moves it forward, so the view is copied into a string it
    // may point into.
    std::string input(bytes);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
        // Whatever iconv wrote before stopping is kept; after E2BIG the loop goes round with an
        // empty buffer from where in was left.
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // E2BIG only means the buffer is full; anything else is a byte that is not CP936.
        if (result == static_cast<size_t>(-1) && errno != E2BIG) return std::nullopt;
    }
    return out;
}

TImportText ReadImportText(const std::string& path, std::int64_t limit) {
    TImportText result;
    std::string bytes;
    if (!ReadCapped(path, limit, bytes, result.error)) return result;
    // A NUL byte is valid UTF-8, so binary files are caught here before the encoding checks.
    if (bytes.find('\0') != std::string::npos) {
        result.error = "文件 " + Quoted(path) + " 不是文本文件.";
        return result;
    }
    if (IsUtf8(bytes)) {
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
        result.text = std::move(bytes);
        return result;
    }
    std::optional<std::string> converted = Cp936ToUtf8(bytes);
    if (!converted) {
        result.error = "文件 " + Quoted(path) + " 既不是 UTF-8 也不是 GBK 编码的文本.";
        return result;
    }
    result.text = std::move(*converted);
    result.converted = true;
    return result;
}

}  // namespace quillon
