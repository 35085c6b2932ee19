#pragma once
struct Run;
// Pushes the output written so far to disk. On a failed write it prints
// "File Write Error.\n" and returns false, so that the caller reports no success.
bool outputWritten(Run& run);
