#include "session/ServerText.h"

#include "platform/Text.h"

namespace quillon {

namespace {

// With no c in text the whole text comes back, so "host" stays "host".
std::string_view Before(std::string_view text, char c) {
    size_t at = text.find(c);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

// With no c in text the result is empty, so a missing part reads as an empty field.
std::string_view After(std::string_view text, char c) {
    size_t at = text.find(c);
    return at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
}

// -1 marks a character that is not a hexadecimal digit; PercentDecode tests for it before using
// the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

HostTextResult ApplyHostText(std::string_view text, QuickConnectFields& fields) {
    if (text.find(':') != std::string_view::npos) {
        fields.server = std::string(Before(text, ':'));
        std::string_view rest = After(text, ':');
        size_t colons = 0;
        for (char c : rest) colons += c == ':';
        // The colons are counted after the host. For "h:u:p:2121", rest is "u:p:2121" with two
        // colons, which gives user u, password p and port 2121.
        if (colons == 0) {
            fields.port = std::string(Trim(rest));
        } else if (colons == 1) {
            fields.user = std::string(Trim(Before(rest, ':')));
            fields.password = std::string(Trim(After(rest, ':')));
        } else if (colons == 2) {
            fields.user = std::string(Trim(Before(rest, ':')));
            std::string_view tail = After(rest, ':');
            fields.password = std::string(Trim(Before(tail, ':')));
            fields.port = std::string(Trim(After(tail, ':')));
        }
        // Only the part before the first colon is searched for "|" or "/" below, so a directory
        // has to follow the host directly.
        text = Before(text, ':');
    }
    if (text.find('|') != std::string_view::npos) {
        fields.server = std::string(Before(text, '|'));
        fields.initialDirectory = std::string(After(text, '|'));
    } else if (text.find('/') != std::string_view::npos) {
        fields.server = std::string(Before(text, '/'));
        // The "/" that split the host from the directory is put back, so "h/pub" gives the
        // directory "/pub".
        fields.initialDirectory.assign(1, '/');
        fields.initialDirectory += After(text, '/');
    } else {
        fields.server = std::string(text);
    }
    // The length is measured on the host part that is left after the colon parts were cut off.
    if (text.size() > kMaxHostTextLength) {
        fields.server.clear();
        return HostTextResult::kTooLong;
    }
    return HostTextResult::kOk;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The test i + 2 < size makes sure both digits exist. A "%4" at the end is copied as it
        // stands, while "a%2Fb" becomes "a/b".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

FtpUrl ParseFtpUrl(std::string_view text) {
    FtpUrl url;
    size_t scheme = text.find("ftp://");
    std::string_view u = scheme == std::string_view::npos ? text : text.substr(scheme + 6);
    std::string_view address = u;
    size_t slash = u.find('/');
    if (slash != std::string_view::npos) {
        address = u.substr(0, slash);
        std::string_view path = u.substr(slash);
        // path begins with "/", so rfind always finds a slash and last is the text after the final
        // one.
        std::string_view last = path.substr(path.rfind('/') + 1);
        if (path.back() != '/' && last.find('.') != std::string_view::npos) {
            url.namesFile = true;
            url.filePath = PercentDecode(path);
            url.fields.initialDirectory = PercentDecode(path.substr(0, path.rfind('/') + 1));
        } else {
            url.fields.initialDirectory = PercentDecode(path);
            // The decoded directory is not empty, because its first character is "/", so back()
            // has a character to read; "/pub" becomes "/pub/".
            if (url.fields.initialDirectory.back() != '/')
                url.fields.initialDirectory.push_back('/');
        }
    }
    size_t at = address.find('@');
    if (at != std::string_view::npos) {
        std::string_view login = address.substr(0, at);
        url.fields.user = std::string(Before(login, ':'));
        url.fields.password = std::string(After(login, ':'));
        address = address.substr(at + 1);
    }
    if (address.find(':') != std::string_view::npos) {
        url.fields.port = std::string(After(address, ':'));
        address = Before(address, ':');
    } else {
        url.fields.port = "21";
    }
    url.fields.server = std::string(address);
    return url;
}

}  // namespace quillon
