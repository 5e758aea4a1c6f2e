// The product's name and version as both programs show them.
#pragma once

namespace bv {

inline constexpr const char* kProductBanner = "Bootvane v2.62";

}  // namespace bv
