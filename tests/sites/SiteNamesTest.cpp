/*
 * Checks NewSiteNameError against a store that already holds "home" and "x=y", walking a table
 * where each candidate name expects either no error (nullopt) or one exact message. The table
 * shows which rule wins when several apply. "x=y" already exists but still gets the
 * forbidden-character message. "HOME" collides with "home" because the duplicate check ignores
 * case.
 */
#include "sites/SiteNames.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace quillon::test {
namespace {

TEST(NewSiteName, RulesInTheirOrder) {
    TempDir dir;
    SiteStore store{dir.File("sites.ini"), dir.File("stats.dat")};
    SiteRecord site;
    site.host = "h";
    store.WriteSite("home", site);
    store.WriteSite("x=y", site);  // kept by an older version; the character rule comes first
    const std::string characters = "站点名称不能包含下面的任意一个字符: ] [ = / \\ :";
    struct Case {
        const char* name;
        std::optional<std::string> error;
    } cases[] = {
        {"new", std::nullopt},
        {"", ""},
        {"a[b", characters},
        {"a]b", characters},
        {"a/b", characters},
        {"a\\b", characters},
        {"x=y", characters},
        {"a:b", characters},
        {" lead", "站点名称必须开始于包含文字数字的字符r."},
        {"\tlead", "站点名称必须开始于包含文字数字的字符r."},
        {"two\nlines", "站点名称不能包含控制字符 (例如换行)."},
        {"tab\tinside", "站点名称不能包含控制字符 (例如换行)."},
        {"home", "一名为 \"home\" 的站点已存在.请选择其它名称."},
        {"HOME", "一名为 \"HOME\" 的站点已存在.请选择其它名称."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name expects an empty-string error, not nullopt, so comparing the optionals
        // checks both presence and text.
        EXPECT_EQ(NewSiteNameError(store, c.name), c.error);
    }
}

}  // namespace
}  // namespace quillon::test
