/* Dense and sparse switch statements. */
#include <stdio.h>
#include "common.h"

/* Prints the results of dense, sparse and small for i from 0 to 9. dense covers 0 to 8 without
   gaps, and sparse tests scattered values including -1. small maps 'a' to 'f' onto the squares 1
   to 36, and 'g' to 'j' give 0. i * 10 - 1 is computed in int, so i of 0 gives -1 and "minus one". */
static int dense(unsigned char c) {
  switch (c) {
    case 0: return 11;
    case 1: return 27;
    case 2: return c * 3 + 1;
    case 3: return -4;
    case 4: return 90;
    case 5: return c + 100;
    case 6: return 7;
    case 7: return 1234;
    case 8: return 55;
    default: return 0;
  }
}

static const char *sparse(int v) {
  switch (v) {
    case 1: return "one";
    case 10: return "ten";
    case 100: return "hundred";
    case 1000: return "thousand";
    case -1: return "minus one";
    default: return "other";
  }
}

static unsigned char small(unsigned char k) {
  switch (k) {
    case 'a': k = 1; break;
    case 'b': k = 4; break;
    case 'c': k = 9; break;
    case 'd': k = 16; break;
    case 'e': k = 25; break;
    case 'f': k = 36; break;
    default: k = 0;
  }
  return k;
}

void main(void) {
  unsigned char i;
  for (i = 0; i < 10; i++) printf("%d %s %u\n", dense(i), sparse(i * 10 - 1), small('a' + i));
  for (;;) {
  }
}
