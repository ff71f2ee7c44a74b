/*
 * Passes MainSequence to the toolkit, whose return value becomes the exit code.
 */
#include "entry/main_sequence.h"
#include "toolkit/application.h"

int main(int argc, char** argv) { return toolkit::RunProgram(MainSequence, argc, argv); }
