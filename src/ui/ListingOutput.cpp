/*
 * Builds the remote side's text outputs. CopyUrlText turns the server, port and path boxes into an
 * ftp address without a password. The header functions stamp a date, the server and the path.
 * SavedListingText and PrintedListingText put a header above the raw listing lines.
 */
#include "ui/ListingOutput.h"

#include "platform/Text.h"

namespace quillon {

namespace {

constexpr std::string_view kScheme = "ftp://";

// "user:password@host..." without ":password". The user part ends at the last "@" before the
// first "/", so a user name holding "@" (an e-mail address) stays whole.
std::string WithoutPassword(std::string_view address) {
    // Example: "u:p@host/d" has the authority "u:p@host" and keeps "u" plus "@host/d". A text with
    // no "@", or no ":" before it, is returned unchanged.
    const std::string_view authority = address.substr(0, address.find('/'));
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(address);
    const size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos) return std::string(address);
    return std::string(address.substr(0, colon)) + std::string(address.substr(at));
}

size_t SchemeEnd(std::string_view text) {
    const size_t at = LowerCaseAscii(text).find(kScheme);
    return at == std::string::npos ? std::string::npos : at + kScheme.size();
}

std::string SpacesEncoded(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

// The first character of the pattern that is not part of a directive.
std::string SeparatorOf(std::string_view pattern, const char* fallback) {
    // A '%' skips itself, an optional '-', and the directive letter, through the loop's own ++i.
    // For example, "%d.%m.%Y" gives ".". A pattern made only of directives falls back.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%') {
            ++i;
            if (i < pattern.size() && pattern[i] == '-') ++i;
            continue;
        }
        return std::string(1, pattern[i]);
    }
    return fallback;
}

std::string HeaderLine(std::string_view when, std::string_view server,
                       std::string_view remotePath) {
    return std::string(when) + "\t\t" + std::string(server) + "\t\t" + std::string(remotePath);
}

}  // namespace

std::string CopyUrlText(std::string_view serverText, std::string_view portText,
                        std::string_view remotePath, const std::string* fileName) {
    std::string url;
    const size_t schemeEnd = SchemeEnd(serverText);
    // When the server text already holds a scheme, it is used as it stands (password removed), and
    // the port and path boxes are not added.
    if (schemeEnd != std::string::npos) {
        url = std::string(serverText.substr(0, schemeEnd)) +
              WithoutPassword(serverText.substr(schemeEnd));
    } else {
        url = std::string(kScheme) + WithoutPassword(serverText);
        if (!portText.empty() && portText != "21") url += ":" + std::string(portText);
        if (!remotePath.empty()) {
            url += remotePath;
            if (url.back() != '/') url += '/';
        }
    }
    // Spaces are encoded before the file name is appended, so the file name goes out as it is.
    url = SpacesEncoded(url);
    if (fileName) url += *fileName;
    return url + "\r\n";
}

std::string ListingHeaderLine(const DateTime& now, std::string_view server,
                              std::string_view remotePath, const LocaleFormats& fmt) {
    return HeaderLine(FormatDateTime(now, fmt), server, remotePath);
}

std::string PrintedHeaderLine(const DateTime& now, std::string_view server,
                              std::string_view remotePath, const LocaleFormats& fmt) {
    const std::string date = SeparatorOf(fmt.shortDate, "/");
    const std::string time = SeparatorOf(fmt.shortTime, ":");
    // With "." and ":" the pattern is "%m.%d.%y %H:%M", whatever order the locale's own date
    // pattern uses.
    const std::string pattern = "%m" + date + "%d" + date + "%y %H" + time + "%M";
    return HeaderLine(FormatWithPattern(now, pattern, fmt), server, remotePath);
}

std::string SavedListingText(std::string_view header, const std::vector<std::string>& lines) {
    std::string text = std::string(header) + "\n\n";
    // Each line, the last one included, ends with "\n".
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string PrintedListingText(std::string_view header, const std::vector<std::string>& lines) {
    return "\n" + SavedListingText(header, lines);
}

}  // namespace quillon
