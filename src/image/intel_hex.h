#pragma once
struct Run;
int loadIntelHex(Run& run);
int writeIntelHex(Run& run);
