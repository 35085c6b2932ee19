/* A menu system: menus as const arrays of items holding a label, a hot key
   and an action; actions kept in a RAM variable for "repeat last"; a state
   machine through a switch; strings formatted with sprintf; an insertion
   sort with a comparison passed as an argument. */
#include <stdio.h>
#include <string.h>
#include "common.h"

/* Drives a small volume and channel menu from an input string through a character state machine,
   then shows an insertion sort with two comparison callbacks. step() passes command characters to
   run_key. run_key looks each one up in main_menu and remembers the action it ran, so 'r' can
   repeat it. show formats the current state into line. */
typedef void (*action_t)(void);

struct item {
  const char *label;
  char key;
  action_t action;
};

static int volume = 5;
static int channel = 1;
/* Null until a menu key runs, so an 'r' before that does nothing. */
static action_t last_action;
static char line[32];

static void louder(void) { if (volume < 10) volume++; }
static void quieter(void) { if (volume > 0) volume--; }
/* Cycles through 1 to 9; from 9, 9 % 9 + 1 gives 1. */
static void next_channel(void) { channel = channel % 9 + 1; }
static void prev_channel(void) { channel = channel == 1 ? 9 : channel - 1; }
static void show(void) {
  sprintf(line, "vol %d ch %d", volume, channel);
  puts(line);
}

static const struct item main_menu[] = {
    {"Louder", '+', louder}, {"Quieter", '-', quieter}, {"Next", 'n', next_channel},
    {"Prev", 'p', prev_channel}, {"Show", 's', show},
};

static void run_key(char key) {
  unsigned char i;
  for (i = 0; i < sizeof main_menu / sizeof main_menu[0]; i++) {
    if (main_menu[i].key == key) {
      last_action = main_menu[i].action;
      last_action();
      return;
    }
  }
  if (key == 'r' && last_action) last_action();
}

enum state { IDLE, DIGIT, COMMAND, DONE };

static enum state step(enum state s, char c, int *value) {
  switch (s) {
    case IDLE:
      if (c >= '0' && c <= '9') {
        *value = c - '0';
        return DIGIT;
      }
      /* A non-digit here only moves the machine to COMMAND. This character is not run; the next
         one is. */
      return c ? COMMAND : DONE;
    case DIGIT:
      if (c >= '0' && c <= '9') {
        *value = *value * 10 + c - '0';
        return DIGIT;
      }
      /* Collected digits set the volume, capped at 10. The character that ends the number is not
         run. */
      volume = *value > 10 ? 10 : *value;
      return c ? COMMAND : DONE;
    case COMMAND:
      run_key(c);
      return c ? IDLE : DONE;
    default:
      return DONE;
  }
}

/* The indices are unsigned char, so n must stay below 256. Each element shifts right only while
   less() holds, so equal values keep their order. */
static void sort(int *a, unsigned char n, int (*less)(int, int)) {
  unsigned char i, j;
  int v;
  for (i = 1; i < n; i++) {
    v = a[i];
    for (j = i; j > 0 && less(v, a[j - 1]); j--) a[j] = a[j - 1];
    a[j] = v;
  }
}

static int ascending(int x, int y) { return x < y; }
static int descending(int x, int y) { return x > y; }

void main(void) {
  const char *input = "++n-s3 rrs p s";
  enum state s = IDLE;
  int value = 0;
  int list[6] = {4, 9, 1, 7, 3, 8};
  unsigned char i;
  while (s != DONE) s = step(s, *input ? *input++ : 0, &value);
  sort(list, 6, ascending);
  for (i = 0; i < 6; i++) printf("%d ", list[i]);
  sort(list, 6, descending);
  for (i = 0; i < 6; i++) printf("%d ", list[i]);
  /* line still holds the text of the last show, "vol 4 ch 9" after this input, so its length is
     10. */
  printf("\n%s %u\n", main_menu[0].label, (unsigned)strlen(line));
  for (;;) {
  }
}
