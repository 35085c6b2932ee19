/* Long and mixed arithmetic through the library's helpers, with a table of
   operations held in a struct array. */
#include <stdio.h>
#include "common.h"

typedef long (*op_fn)(long, long);
static long op_add(long a, long b) { return a + b; }
static long op_mul(long a, long b) { return a * b; }
static long op_div(long a, long b) { return b ? a / b : 0; }
static long op_mod(long a, long b) { return b ? a % b : 0; }

static const struct {
  char symbol;
  op_fn fn;
} ops[] = {{'+', op_add}, {'*', op_mul}, {'/', op_div}, {'%', op_mod}};

void main(void) {
  long a = 123456L, b = 789L;
  unsigned char i;
  for (i = 0; i < sizeof ops / sizeof ops[0]; i++) printf("%ld %c %ld = %ld\n", a, ops[i].symbol, b, ops[i].fn(a, b));
  for (;;) {
  }
}
