#pragma once
struct Run;
// Decodes the line at run.options.currentAddress into run.line and advances
// past it; 1 when the image end has been passed, else 0.
int decodeLine(Run& run);
