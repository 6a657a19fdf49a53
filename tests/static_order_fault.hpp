// A memoised conversion whose cache is an ordinary dynamically-initialized
// global: the classic initialization-order fault, kept only to show that
// static_order_test catches it.

#pragma once

#include <string>
#include <string_view>

namespace order_fault {

std::string Camel(std::string_view text);
bool IsCached(std::string_view text);

}  // namespace order_fault
