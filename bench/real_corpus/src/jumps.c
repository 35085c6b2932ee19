/* setjmp/longjmp error recovery and a callback passed as an argument. */
#include <setjmp.h>
#include <stdio.h>
#include "common.h"

/* Recurses through visit until n passes 5, where the fail callback longjmps back to main's setjmp
   with n. depth is static, so it keeps its count across the jump. Calls for 0 to 6 give "recovered
   6 at depth 7", then each byte is printed in hex. */
static jmp_buf recover;
static int depth;

static void fail(int code) { longjmp(recover, code); }

static int visit(int n, void (*on_error)(int)) {
  depth++;
  if (n > 5) on_error(n);
  return n < 8 ? visit(n + 1, on_error) : n;
}

static void each(const unsigned char *p, unsigned char n, void (*fn)(unsigned char)) {
  while (n--) fn(*p++);
}
static void show(unsigned char v) { printf("%02x ", v); }
static const unsigned char bytes[] = {1, 2, 3, 0x55, 0xAA};

void main(void) {
  int code = setjmp(recover);
  if (code == 0) {
    visit(0, fail);
  } else {
    printf("recovered %d at depth %d\n", code, depth);
  }
  each(bytes, sizeof bytes, show);
  for (;;) {
  }
}
