#pragma once
// Writing stored descriptions: what the description tool and the tests use to make the
// binary form. Programs only read descriptions and do not link this.

#include <cstdint>
#include <vector>

#include "toolkit/description.h"

namespace toolkit {

// Writes a description in the binary form ReadDescription reads. Throws EWriteError if a
// name or string is longer than 255 bytes, a value does not fit its kind, or objects nest
// deeper than kMaxNesting.
std::vector<std::uint8_t> WriteDescription(const StoredObject& root);

// The smallest integer kind that holds a value.
ValueKind SmallestIntegerKind(std::int32_t value);

}  // namespace toolkit
