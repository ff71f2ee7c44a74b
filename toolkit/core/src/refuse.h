#pragma once
// How the core refuses a call the object's state does not allow.

#include <string_view>

#include "toolkit/component.h"

namespace toolkit {

// Raises EInvalidOperation saying what could not be done to what, and why: "cannot focus
// Button1: it is hidden".
[[noreturn]] void Refuse(const char* doing, const TComponent& what, std::string_view why);
// Raises ERangeError unless min <= value <= max, as the reader refuses a stored value:
// "cannot set Width of Button1 to -1: outside 0..32767".
void CheckRange(const char* property, const TComponent& what, int value, int min, int max);

}  // namespace toolkit
