#pragma once
#include <string>
#include <string_view>

namespace quillon {

// The password a stored value stands for. The program always stores passwords scrambled (they
// begin with 0x7F); a value without that mark was typed into the file by hand and is taken as it
// is rather than unscrambled into garbage.
std::string PasswordFromStored(std::string_view stored);

}  // namespace quillon
