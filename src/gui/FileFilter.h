#pragma once
// File dialog filters are kept in the core as "description|pattern|description|pattern"; Qt's
// dialogs want "description (pattern);;description (pattern)" and read the patterns from the
// parentheses.
#include <QString>
#include <string_view>

namespace quillon {

QString QtFileFilter(std::string_view filter);

}  // namespace quillon
