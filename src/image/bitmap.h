#pragma once
struct Run;
int loadBmp(Run& run);
int writeBmp(Run& run);
