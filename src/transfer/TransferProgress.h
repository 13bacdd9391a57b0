#pragma once
// What the window shows of a running transfer, computed once per elapsed second: elapsed time,
// the amount done with the rate, the part of the bar, the time left for the file, and the title
// with the estimate for the whole queue. Pure: the caller reads the client and the queue totals.
#include <cstdint>
#include <string>

#include "platform/Locale.h"

namespace quillon {

struct TProgressInput {
    std::uint32_t seconds = 0;          // since the file's data connection, whole seconds
    std::int64_t bytesTransferred = 0;  // of this file, in this connection
    std::int64_t resumePos = 0;         // where the transfer started in the file
    std::int64_t fileSize = 0;          // the current file's size; 0 when unknown
    std::int64_t queueBytesLeft = 0;    // remaining bytes of the queue, this file included
    std::int64_t filesLeft = 0;         // file entries after this one
    bool showCps = false;               // rates in bytes per second instead of KB/s
};

struct TProgressView {
    std::string elapsedText;   // panel 2
    bool rateKnown = false;    // false in the first second or before the first byte
    int percent = 0;           // of the bar
    std::string rateText;      // drawn over the bar
    std::string timeLeftText;  // panel 3; empty without an estimate
    std::string title;         // application title and tray tip (the tip takes 63 characters)

    friend bool operator==(const TProgressView&, const TProgressView&) = default;
};

TProgressView ComputeProgress(const TProgressInput& input,
                              const LocaleFormats& fmt = CurrentLocale());
// "1 文件" for one, else the number and " 文件".
std::string FilesText(std::int64_t files);
// Seconds as "hh:mm:ss", each part at least two digits.
std::string ClockText(std::int64_t seconds);

}  // namespace quillon
