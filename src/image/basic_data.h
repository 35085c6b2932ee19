#pragma once
struct Run;
int loadBasicData(Run& run);
int writeBasicData(Run& run);
