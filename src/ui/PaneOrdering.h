#pragma once
// How list rows are ordered: by name, size or date, with folders first or (mixed) interleaved by
// name. Comparisons return negative when a goes first.
#include <string_view>

#include "platform/Locale.h"
#include "ui/PaneModel.h"

namespace quillon {

enum class TRowOrder { Name, Size, Date };

// Columns 0 and 3 and a column captioned "Target" order by name, column 1 by size, every other
// column by the date held in sub-item (column - 1).
TRowOrder OrderForColumn(int column, std::string_view caption);

struct TOrderState {
    int column = 0;
    bool ascending = true;
    bool mixed = false;
};

int CompareRows(const TPaneRow& a, const TPaneRow& b, const TOrderState& state,
                std::string_view caption, const LocaleFormats& fmt = CurrentLocale());

// The size text as a number: every thousands separator removed, read as an integer (0 otherwise).
long long SizeTextValue(std::string_view sizeText, const LocaleFormats& fmt = CurrentLocale());

// Image index first, then the extensions (from the last dot, dot included) without letter case.
int CompareByExtension(const TPaneRow& a, const TPaneRow& b);

}  // namespace quillon
