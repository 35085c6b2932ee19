#pragma once
struct Run;
int loadCmt(Run& run);
int splitCmtImage(Run& run);
int writeCmt(Run& run);
