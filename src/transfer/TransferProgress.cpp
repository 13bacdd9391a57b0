/*
 * Turns one second's snapshot of a transfer into display texts. Elapsed time needs at least one
 * second. The rate and the amount done need a positive whole-byte rate, and the percent, the time
 * left and the queue estimate in the title also need a known file size and queue bytes still
 * ahead. At each earlier stage the view keeps the placeholder title.
 */
#include "transfer/TransferProgress.h"

#include <cmath>
#include <cstdio>

namespace quillon {

std::string FilesText(std::int64_t files) {
    return files == 1 ? std::string("1 文件") : std::to_string(files) + " 文件";
}

std::string ClockText(std::int64_t seconds) {
    char text[48];
    // The precision ".2" pads each part to at least two digits, and hours may run past two: 3725
    // seconds gives "01:02:05".
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

namespace {

// Halves go to the even neighbour, as the estimates are specified.
std::int64_t RoundHalfEven(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::string RateText(std::int64_t done, std::int64_t rate, bool showCps, const LocaleFormats& fmt) {
    std::string text = FormatThousands(done, fmt) + " (";
    if (showCps) return text + std::to_string(rate) + " cps)";
    return text + FormatFixed(static_cast<double>(rate) / 1024.0, 2, fmt) + " KB/s)";
}

}  // namespace

TProgressView ComputeProgress(const TProgressInput& in, const LocaleFormats& fmt) {
    TProgressView view;
    // One is added so the count includes the file in transfer.
    const std::string files = FilesText(in.filesLeft + 1);
    view.title = "FTP - " + files + " (--:--:--)";
    if (in.seconds == 0) return view;
    view.elapsedText = "逝去:" + ClockText(in.seconds);
    // The rate covers only this connection's bytes, truncated to whole bytes per second; the
    // zero-second return above avoids dividing by zero.
    const std::int64_t rate = in.bytesTransferred / in.seconds;
    if (rate <= 0) return view;
    view.rateKnown = true;
    // done adds the resume position, so the percent counts from the start of the file: 4000 done
    // of a 10000-byte file gives 40.
    const std::int64_t done = in.bytesTransferred + in.resumePos;
    view.rateText = RateText(done, rate, in.showCps, fmt);
    const std::int64_t fileLeft =
        RoundHalfEven(static_cast<double>(in.fileSize - done) / static_cast<double>(rate));
    const std::int64_t queueLeft =
        RoundHalfEven(static_cast<double>(in.queueBytesLeft - done) / static_cast<double>(rate));
    // No estimate is shown once the queue's remainder is reached or when the file size is unknown.
    if (queueLeft <= 0 || in.fileSize <= 0) return view;
    view.percent = static_cast<int>(
        RoundHalfEven(static_cast<double>(done) / static_cast<double>(in.fileSize) * 100.0));
    view.timeLeftText = "剩余:" + ClockText(fileLeft < 0 ? 0 : fileLeft);
    view.title = "FTP - " + files + "  (" + ClockText(queueLeft) + ")";
    return view;
}

}  // namespace quillon
