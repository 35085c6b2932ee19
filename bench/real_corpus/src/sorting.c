/* qsort and bsearch with comparison callbacks. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "common.h"

/* Sorts ints and string pointers with qsort, then finds one of each with bsearch. Each search uses
   the same comparison as its sort, so the two orders match. */
static int numbers[] = {42, 7, 19, 3, 88, 61, 25, 14, 70, 1};
static const char *words[] = {"pear", "apple", "plum", "fig", "kiwi", "date"};

/* The subtraction gives the sign directly; these values are far from the limits of int. */
static int by_value(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
static int by_name(const void *a, const void *b) {
  return strcmp(*(const char *const *)a, *(const char *const *)b);
}

void main(void) {
  int key = 61;
  const char *name = "kiwi";
  int *found;
  const char **hit;
  unsigned char i;
  qsort(numbers, 10, sizeof numbers[0], by_value);
  qsort(words, 6, sizeof words[0], by_name);
  for (i = 0; i < 10; i++) printf("%d ", numbers[i]);
  found = bsearch(&key, numbers, 10, sizeof numbers[0], by_value);
  /* The key is the address of name because each element is a char pointer, and by_name
     dereferences both sides. */
  hit = bsearch(&name, words, 6, sizeof words[0], by_name);
  printf("\n%d %s\n", found ? *found : -1, hit ? *hit : "none");
  for (;;) {
  }
}
