#pragma once
// The program's main sequence, run by the toolkit between start-up and shutdown.
void MainSequence();
