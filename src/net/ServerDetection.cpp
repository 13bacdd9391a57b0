/*
 * Turns a SYST reply into a server family by substring tests, and decides whether a host bypasses
 * the proxy by matching it against exact, leading-wildcard and trailing-wildcard entries. Both
 * functions are pure and compare text as given, so the caller decides on letter case.
 */
#include "net/ServerDetection.h"

namespace quillon {

TFTPServerType DetectServerType(std::string_view text) {
    auto has = [text](std::string_view word) { return text.find(word) != std::string_view::npos; };
    static constexpr struct {
        std::string_view word;
        TFTPServerType type;
    } kRules[] = {
        {"WINDOWS", ftpstWin2K},
        {"3.51", ftpstWin2K},
        {"UNIX", ftpstUNIX},
        {"BSD", ftpstBSD},
        {"OS/2", ftpstOS2},
        {"CLIX", ftpstClix},
        {"ULTRIX", ftpstULTRIX},
        {"MVS", ftpstMVS},
        {"QVT", ftpstQVT},
        {"NCSA", ftpstNCSA},
        {"CHAMELEON", ftpstChameleon},
        {"REDHAT", ftpstRedhat},
        {"MACOS", ftpstMacOS},
        {"PBD3", ftpstMacOS},
        {"L8", ftpstUNIX},
        {"NETWARE", ftpSTNetware},
    };
    // Every rule is tried and the last match wins: "WINDOWS ... UNIX" ends as ftpstUNIX.
    TFTPServerType result = ftpstDefault;
    for (const auto& rule : kRules)
        if (has(rule.word)) result = rule.type;
    // VMS is tested before VM because any text holding "VMS" also holds "VM"; either test
    // overrides every rule above.
    if (has("VMS"))
        result = has("MULTINET") ? ftpstVmsMultinet : ftpstVmsUcx;
    else if (has("VM"))
        result = has("VPS") ? ftpstVMVPS : ftpstVM;
    return result;
}

bool MatchesNoProxyHost(const std::vector<std::string>& entries, std::string_view host) {
    for (const std::string& entry : entries) {
        if (entry == host) return true;
        if (!entry.empty() && entry[0] == '*') {
            std::string_view rest = std::string_view(entry).substr(1);
            if (!rest.empty() && host.find(rest) != std::string_view::npos) return true;
            continue;
        }
        size_t star = entry.find('*');
        if (star != std::string::npos && star > 0) {
            std::string_view before = std::string_view(entry).substr(0, star);
            if (host.substr(0, before.size()) == before) return true;
        }
    }
    return false;
}

}  // namespace quillon
