/* An event queue: handlers registered at run time into a table in RAM,
   events sorted by time with qsort, a const table of key bindings with
   routine pointers, and a dense switch on the event type. */
#include <stdio.h>
#include <stdlib.h>
#include "common.h"

/* Posts timed events into a fixed queue, sorts them by time and dispatches each through a handler
   table that main fills in RAM. It then runs key presses through a const binding table. Handlers
   and bindings share the running total. Events are posted out of order; after sorting they run at
   times 10 to 60. */
typedef void (*handler_t)(int);

struct event {
  unsigned int time;
  unsigned char type;
  int arg;
};

struct binding {
  char key;
  handler_t fn;
};

/* Holds at most 12 events; post silently drops any beyond that. */
static struct event queue[12];
static unsigned char queued;
/* main sets only entries 0 to 3. The others stay null, and dispatch skips a null entry. */
static handler_t handlers[6];
static int total;

static void on_tick(int arg) { total += arg; }
static void on_key(int arg) { printf("key %c\n", arg); }
static void on_reset(int arg) { total = arg; }
static void on_show(int arg) { printf("total %d (%d)\n", total, arg); }

static void bind_up(int arg) { total += arg * 2; }
static void bind_down(int arg) { total -= arg; }
static void bind_quit(int arg) { printf("quit %d\n", arg); }

static const struct binding bindings[] = {
    {'u', bind_up}, {'d', bind_down}, {'q', bind_quit}, {'s', on_show},
};

/* Returns -1, 0 or 1. qsort does not keep the posting order among equal times. */
static int by_time(const void *a, const void *b) {
  const struct event *x = a;
  const struct event *y = b;
  if (x->time < y->time) return -1;
  return x->time > y->time;
}

static void post(unsigned int time, unsigned char type, int arg) {
  if (queued < sizeof queue / sizeof queue[0]) {
    queue[queued].time = time;
    queue[queued].type = type;
    queue[queued].arg = arg;
    queued++;
  }
}

static void press(char key, int arg) {
  unsigned char i;
  for (i = 0; i < sizeof bindings / sizeof bindings[0]; i++) {
    if (bindings[i].key == key) {
      bindings[i].fn(arg);
      return;
    }
  }
  printf("unbound %c\n", key);
}

static const char *describe(unsigned char type) {
  switch (type) {
    case 0: return "tick";
    case 1: return "key";
    case 2: return "reset";
    case 3: return "show";
    case 4: return "bind";
    case 5: return "idle";
    default: return "?";
  }
}

void main(void) {
  unsigned char i;
  handlers[0] = on_tick;
  handlers[1] = on_key;
  handlers[2] = on_reset;
  handlers[3] = on_show;
  post(30, 0, 5);
  post(10, 1, 'a');
  post(50, 3, 1);
  post(20, 0, 7);
  post(40, 2, 100);
  post(60, 3, 2);
  qsort(queue, queued, sizeof queue[0], by_time);
  for (i = 0; i < queued; i++) {
    printf("%u %s: ", queue[i].time, describe(queue[i].type));
    if (handlers[queue[i].type]) handlers[queue[i].type](queue[i].arg);
    putchar('\n');
  }
  press('u', 3);
  press('d', 1);
  press('x', 0);
  press('s', 9);
  /* After the events, the reset at 40 leaves total at 100. Pressing 'u' with 3 adds 6 and 'd' with
     1 subtracts 1, so this prints quit 105. */
  press('q', total);
  for (;;) {
  }
}
