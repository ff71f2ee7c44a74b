#include "entry/main_sequence.h"
#include "toolkit/application.h"

int main() { return toolkit::RunProgram(MainSequence); }
