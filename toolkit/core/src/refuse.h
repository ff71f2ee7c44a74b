#pragma once
// How the core refuses a call the object's state does not allow.

#include <string_view>

#include "toolkit/component.h"

namespace toolkit {

// Raises EInvalidOperation saying what could not be done to what, and why: "cannot focus
// Button1: it is hidden".
[[noreturn]] void Refuse(const char* doing, const TComponent& what, std::string_view why);

}  // namespace toolkit
