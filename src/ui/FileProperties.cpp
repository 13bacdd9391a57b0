/*
 * Fills the properties dialog's record either from the remote folder's raw listing lines, through
 * the listing parser, or from lstat on a local path. Both paths store the nine permission bits in
 * the same owner, group, others order. PermissionModeText then folds them into the mode text.
 */
#include "ui/FileProperties.h"

#include <sys/stat.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>

#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace quillon {

// Index 0 of the column, the type character, is skipped. Any character other than '-' sets its
// bit, and a column shorter than 10 leaves the missing bits clear.
TPermissionBits PermissionsFromColumn(std::string_view column) {
    TPermissionBits bits{};
    for (size_t i = 0; i < bits.size() && i + 1 < column.size(); ++i)
        bits[i] = column[i + 1] != '-';
    return bits;
}

// The digit is i / 3 and the weight is 4, 2, 1 by i % 3. For "-rwxr-x---" the digits are 7, 5, 0
// and the text is "750". Digits 0, 5, 5 give "55", because the digits are joined as a decimal
// number.
std::string PermissionModeText(const TPermissionBits& bits) {
    int digits[3] = {};
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) digits[i / 3] += (i % 3 == 0) ? 4 : (i % 3 == 1) ? 2 : 1;
    return std::to_string(digits[0] * 100 + digits[1] * 10 + digits[2]);
}

bool ValidModeText(std::string_view text) {
    // An empty text and anything longer than four characters are rejected.
    if (text.empty() || text.size() > 4) return false;
    for (char c : text)
        if (c < '0' || c > '7') return false;
    return true;
}

std::optional<TFileProperties> RemoteFileProperties(const std::vector<std::string>& lines,
                                                    TFTPServerType type, TListingParser& parser,
                                                    const std::string& caption) {
    TListingEntry entry;
    for (const std::string& line : lines) {
        // The first line whose parsed name equals the caption wins. Lines the parser rejects are
        // skipped.
        if (!parser.ParseListingLine(type, line, entry) || entry.Name != caption) continue;
        TFileProperties properties;
        properties.name = entry.Name;
        // A size text that does not parse as a number is shown as 0.
        properties.sizeText = FormatThousands(ParseInt64(entry.SizeText).value_or(0)) + " , byt";
        properties.dateText = entry.DateText;
        properties.typeText = entry.IsLink ? "远程符号链接" : entry.IsDir ? "远程目录" : "远程文件";
        properties.owner = entry.Owner;
        properties.group = entry.Group;
        // The permission column is the text up to the first blank. A line without a blank is used
        // whole.
        properties.permissions = PermissionsFromColumn(line.substr(0, line.find(' ')));
        return properties;
    }
    return std::nullopt;
}

std::optional<TFileProperties> LocalFileProperties(const std::string& path) {
    struct stat st {};
    // lstat describes a link itself, not its target.
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    TFileProperties properties;
    properties.remote = false;
    properties.name = std::string(ExtractFileName(ExcludeTrailingSlash(path)));
    properties.sizeText = FormatThousands(static_cast<std::int64_t>(st.st_size)) + " , byt";
    properties.dateText = FormatDateTime(LocalDateTime(st.st_mtime));
    properties.typeText = S_ISLNK(st.st_mode)   ? "本地符号链接"
                          : S_ISDIR(st.st_mode) ? "本地目录"
                                                : "本地文件";
    const passwd* user = getpwuid(st.st_uid);
    // When the user or group database has no entry, the numeric id is shown instead.
    properties.owner = user ? user->pw_name : std::to_string(st.st_uid);
    const group* owners = getgrgid(st.st_gid);
    properties.group = owners ? owners->gr_name : std::to_string(st.st_gid);
    // This is the same order as TPermissionBits, so bit i of the mode lands in permissions[i].
    const mode_t bits[9] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP,
                            S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    for (size_t i = 0; i < 9; ++i) properties.permissions[i] = (st.st_mode & bits[i]) != 0;
    return properties;
}

}  // namespace quillon
