/*
 * Maps a file name's extension through rename rules. ApplyRenameRules splits off the extension of
 * the last component and upper-cases it. It then scans the rules in order, parsing each
 * "local,remote" text and comparing the side that fits the direction. The first match swaps the
 * extension for the other side, as written.
 */
#include "transfer/RenameRules.h"

#include "transfer/TextCase.h"

namespace quillon {

namespace {

// Where the extension of the last path component starts, or npos.
size_t ExtensionStart(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return dot;
    size_t separator = name.find_last_of("/\\");
    // A dot in a folder name, as in "a.d/file", is not taken as the extension.
    if (separator != std::string_view::npos && separator > dot) return std::string_view::npos;
    return dot;
}

}  // namespace

TRenameRule ParseRenameRule(std::string_view rule) {
    size_t comma = rule.find(',');
    // A rule without a comma has an empty remote side.
    if (comma == std::string_view::npos) return {std::string(rule), {}};
    return {std::string(rule.substr(0, comma)), std::string(rule.substr(comma + 1))};
}

std::string ApplyRenameRules(std::string_view name, bool upload,
                             const std::vector<std::string>& rules, bool enabled) {
    if (!enabled || rules.empty()) return std::string(name);
    size_t start = ExtensionStart(name);
    std::string_view stem = start == std::string_view::npos ? name : name.substr(0, start);
    std::string extension =
        AsciiUpper(start == std::string_view::npos ? std::string_view() : name.substr(start));
    for (const auto& text : rules) {
        TRenameRule rule = ParseRenameRule(text);
        const std::string& from = upload ? rule.local : rule.remote;
        const std::string& to = upload ? rule.remote : rule.local;
        // For example, uploading "page.HTM" with ".htm,.html" compares ".HTM" with ".HTM" and
        // gives "page.html". A name with no extension matches only a rule side that is empty.
        if (AsciiUpper(from) == extension) return std::string(stem) + to;
    }
    return std::string(name);
}

}  // namespace quillon
