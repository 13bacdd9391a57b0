#pragma once
// The rules a name must meet to be given to a new site.
#include <optional>
#include <string>
#include <string_view>

#include "sites/SiteStore.h"

namespace quillon {

// nullopt when the name may be used; otherwise the refusal's message, empty for an empty name
// (which is refused without a word).
std::optional<std::string> NewSiteNameError(const SiteStore& store, std::string_view name);

}  // namespace quillon
