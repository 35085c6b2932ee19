#pragma once
struct Run;
int loadPjHex(Run& run);
int writePjHex(Run& run);
