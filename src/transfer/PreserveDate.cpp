/*
 * Sets a downloaded file's modification time to the listed date, read as local time, and leaves
 * its access time as it was. It fails without touching the file when the text does not parse or
 * mktime cannot represent the date.
 */
#include "transfer/PreserveDate.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace quillon {

bool PreserveRemoteDate(const std::string& localFile, const std::string& dateText,
                        const LocaleFormats& fmt) {
    const std::optional<DateTime> date = ParseDateTime(dateText, fmt);
    if (!date) return false;
    std::tm parts{};
    parts.tm_year = date->year - 1900;
    parts.tm_mon = date->month - 1;
    parts.tm_mday = date->day;
    parts.tm_hour = date->hour;
    parts.tm_min = date->minute;
    parts.tm_sec = date->second;
    parts.tm_isdst = -1;  // the listing's local time, whatever the season
    // mktime normalizes out-of-range fields and returns -1 for a time it cannot represent, which
    // is refused here.
    const std::time_t when = std::mktime(&parts);
    if (when == static_cast<std::time_t>(-1)) return false;
    // UTIME_OMIT keeps the access time; the second entry sets the modification time to whole
    // seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    return utimensat(AT_FDCWD, localFile.c_str(), times, 0) == 0;
}

}  // namespace quillon
