// The push button, as the headless back-end records it.

#include "native.h"

namespace toolkit::headless {
namespace {

std::string MakeButton(const TControl&) { return "push button"; }

const ControlEntry kButton(&TButton::StaticClass, &MakeButton);

}  // namespace
}  // namespace toolkit::headless
