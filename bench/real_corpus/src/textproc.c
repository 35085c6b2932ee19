/* String handling with the library: sprintf, strtok-like splitting, atoi. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include "common.h"

/* Formats each message behind its index and adds atoi of the result, which stops at the colon,
   plus its length. That is 0+1+2+3 plus 12+13+12+5, so sum is 48. */
static char buffer[64];
static const char *const messages[] = {"first line", "second line", "Third Line", "4th"};

static unsigned char count_upper(const char *s) {
  unsigned char n = 0;
  while (*s) {
    if (isupper(*s)) n++;
    s++;
  }
  return n;
}

void main(void) {
  unsigned char i;
  int sum = 0;
  for (i = 0; i < 4; i++) {
    sprintf(buffer, "%u:%s", i, messages[i]);
    sum += atoi(buffer) + strlen(buffer);
    printf("%s upper=%u\n", buffer, count_upper(buffer));
  }
  printf("sum %d\n", sum);
  for (;;) {
  }
}
