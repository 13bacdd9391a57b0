#include "sites/SiteNames.h"

namespace quillon {

std::optional<std::string> NewSiteNameError(const SiteStore& store, std::string_view name) {
    if (name.empty()) return std::string();
    // The name is a section of sites.ini, and ":" separates the parts of a connect argument.
    if (name.find_first_of("[]/\\=:") != std::string_view::npos)
        return std::string("站点名称不能包含下面的任意一个字符: ] [ = / \\ :");
    if (static_cast<unsigned char>(name.front()) < 33)
        return std::string("站点名称必须开始于包含文字数字的字符r.");
    // A line break would end the name's section header and its list entry at different places.
    for (unsigned char c : name)
        if (c < 32 || c == 127) return std::string("站点名称不能包含控制字符 (例如换行).");
    // The store's own sections count as taken.
    if (store.SiteExists(name) || store.HoldsStoreData(name))
        return "一名为 \"" + std::string(name) + "\" 的站点已存在.请选择其它名称.";
    return std::nullopt;
}

}  // namespace quillon
