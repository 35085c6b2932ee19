/* A state machine whose state is a routine pointer held in a variable. */
#include <stdio.h>
#include "common.h"

/* Counts runs of digits and of lowercase letters in input, with the current state held as a
   routine pointer. On leaving a run, the state prints it and hands the same character to st_idle,
   which can start the next run. The trailing space makes the last run, "z", get printed. */
typedef void (*state_fn)(unsigned char);
static state_fn state;
static unsigned char count;

static void st_idle(unsigned char c);
static void st_number(unsigned char c);
static void st_word(unsigned char c);

static void st_idle(unsigned char c) {
  if (c >= '0' && c <= '9') { count = 1; state = st_number; }
  else if (c >= 'a' && c <= 'z') { count = 1; state = st_word; }
}
static void st_number(unsigned char c) {
  if (c >= '0' && c <= '9') count++;
  else { printf("number of %u digits\n", count); state = st_idle; st_idle(c); }
}
static void st_word(unsigned char c) {
  if (c >= 'a' && c <= 'z') count++;
  else { printf("word of %u letters\n", count); state = st_idle; st_idle(c); }
}

static const char input[] = "abc 123 hello 42 z ";

void main(void) {
  const char *p;
  state = st_idle;
  for (p = input; *p; p++) state(*p);
  for (;;) {
  }
}
