#pragma once
struct Run;
int loadPbf(Run& run);
int writePbf(Run& run);
