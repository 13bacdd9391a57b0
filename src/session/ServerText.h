#pragma once
// Reading what the user typed into the server box: a host text with optional port, login and
// start directory, or an FTP URL.
#include <string>
#include <string_view>

namespace quillon {

// The four quick-connect fields and what a text adds to them.
struct QuickConnectFields {
    std::string server;
    std::string user;
    std::string password;
    std::string port;
    std::string initialDirectory;  // empty: none given
    friend bool operator==(const QuickConnectFields&, const QuickConnectFields&) = default;
};

// Host names longer than this are refused ("错误: 主机名超过最大长度").
inline constexpr size_t kMaxHostTextLength = 1024;

enum class HostTextResult { kOk, kTooLong };

// A host text: "host", "host:port", "host:user:password", "host:user:password:port" (more colons
// leave the fields as they are), then "host|dir" (dir as given) or "host/dir" ("/dir"). The
// fields not named by the text keep their values.
HostTextResult ApplyHostText(std::string_view text, QuickConnectFields& fields);

// What an FTP URL asks for.
struct FtpUrl {
    QuickConnectFields fields;
    bool namesFile = false;  // the last path component has a "." and the path no final "/"
    std::string filePath;    // the path of that file, from the first "/" on
    friend bool operator==(const FtpUrl&, const FtpUrl&) = default;
};

// Reads the text after the first "ftp://" of text: "user:password@host:port/path". A login part
// with "@" but no ":" is a user with an empty password; no port means 21. The start directory and
// the file path are %-decoded.
FtpUrl ParseFtpUrl(std::string_view text);

// Replaces each "%" followed by two hexadecimal digits by that byte; any other "%" stays.
std::string PercentDecode(std::string_view text);

}  // namespace quillon
