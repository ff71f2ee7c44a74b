// The push button, as the headless back-end records it.

#include "native.h"

namespace toolkit::headless {
namespace {

std::string MakeButton(const TControl&) { return "push button"; }

}  // namespace

void AddButton(ControlTable<MakeControl>& table) { table.Add(TButton::StaticClass(), &MakeButton); }

}  // namespace toolkit::headless
