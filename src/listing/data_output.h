#pragma once
#include <cstdint>
struct Run;
// The /db conversion: ORG and DB lines of the whole image.
int writeDbFormat(Run& run);
