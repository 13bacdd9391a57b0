/*
 * Builds the count panel's texts from a pane's rows. The pane overload of FullCountText counts
 * rows that carry the file image, sums the sizes parsed from their shown size text, and hands the
 * totals to the numeric form. SelectionCountText walks the selected indexes instead, counting
 * folder rows and every other non-parent row as a file.
 */
#include "ui/CountPanel.h"

#include "platform/SizeText.h"

namespace quillon {
namespace {

const char* PluralMark(std::int64_t count) {
    // A count of 1 adds nothing, and any other count, including 0, adds a blank.
    return count == 1 ? "" : " ";
}

void AppendCount(std::string& text, std::int64_t count, const char* word) {
    text.append(std::to_string(count));
    text.append(word);
    text.append(PluralMark(count));
}

}  // namespace

std::string FullCountText(int folders, int files, std::int64_t bytes, std::string_view filterMask,
                          const LocaleFormats& fmt) {
    std::string text;
    AppendCount(text, folders, " 文件夹");
    text.append(", ");
    AppendCount(text, files, " 文件");
    text.append(", ");
    text.append(FormatThousands(bytes, fmt));
    text.append(" 字节");
    // The byte total gets the same mark, so 1 byte has no blank after the word.
    text.append(PluralMark(bytes));
    text.append(" 已列表 [");
    text.append(filterMask);
    text.append("]");
    return text;
}

std::string FullCountText(const TQuillListView& pane, int folders, std::string_view filterMask,
                          const LocaleFormats& fmt) {
    int files = 0;
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i < pane.Count(); ++i) {
        const TPaneRow& row = pane.Row(i);
        // Only rows with the file image count, so folder and parent rows add neither to the count
        // nor to the bytes.
        if (row.ImageIndex != kImageFile) continue;
        ++files;
        bytes += SizeTextToNumber(row.SizeText);
    }
    return FullCountText(folders, files, bytes, filterMask, fmt);
}

std::string SelectionCountText(const TQuillListView& pane, const LocaleFormats& fmt) {
    if (pane.Empty()) return {};
    const auto selected = pane.SelectedIndexes();
    // Only the first selected row is tested. A parent row further down is skipped by the loop
    // below.
    if (!selected.empty() && pane.Row(selected.front()).ImageIndex == kImageParent) {
        return "转到上级目录";
    }
    std::int64_t folders = 0;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    for (std::size_t index : selected) {
        const TPaneRow& row = pane.Row(index);
        if (row.ImageIndex == kImageParent) continue;
        // Any row that is neither the parent nor a folder counts as a file and adds its size.
        if (row.ImageIndex == kImageFolder) {
            ++folders;
        } else {
            ++files;
            bytes += SizeTextToNumber(row.SizeText);
        }
    }
    // With no folders and no files counted, the text starts directly with " 已选定 [  0 字节] ".
    std::string text;
    if (folders > 0) AppendCount(text, folders, " 文件夹");
    if (folders > 0 && files > 0) text.append(", ");
    if (files > 0) AppendCount(text, files, " 文件");
    text.append(" 已选定 [  ");
    text.append(FormatThousands(bytes, fmt));
    text.append(" 字节] ");
    return text;
}

}  // namespace quillon
