#pragma once

namespace quillon {

// What a fill counted for the count panel: folder rows and file rows (image 3) it added.
struct TPaneCounts {
    int Folders = 0;
    int Files = 0;

    friend bool operator==(const TPaneCounts&, const TPaneCounts&) = default;
};

}  // namespace quillon
