/* A command interpreter: a const table of handlers indexed by a code. */
#include <stdio.h>
#include <string.h>
#include "common.h"

/* Runs a program of letter-digit pairs. Each letter's position in "asmcp" indexes table, and the
   digit becomes the handler's argument. So a5 a7 m3 s2 leaves total at 34 before the first print. */
static int total;
static void cmd_add(int v) { total += v; }
static void cmd_sub(int v) { total -= v; }
static void cmd_mul(int v) { total *= v; }
static void cmd_clear(int v) { (void)v; total = 0; }
static void cmd_show(int v) { printf("total=%d (%d)\n", total, v); }

typedef void (*handler)(int);
static const handler table[] = {cmd_add, cmd_sub, cmd_mul, cmd_clear, cmd_show};
static const char program[] = "a5a7m3s2p0c0a9p1";

void main(void) {
  const char *p = program;
  while (*p) {
    const char *k = strchr("asmcp", p[0]);
    if (k) table[k - "asmcp"](p[1] - '0');
    p += 2;
  }
  for (;;) {
  }
}
