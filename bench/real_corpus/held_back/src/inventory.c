/* A stock list: records of several kinds, each kind with a table of
   routines (a price rule and a printer) in a const struct; commands looked
   up by name with bsearch in a sorted table of name and handler; the list
   sorted with qsort by a comparison chosen in a switch; a report written
   with printf; and a dense and a sparse switch. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "common.h"

enum kind { PART, TOOL, KIT };

struct record {
  char name[8];
  enum kind kind;
  unsigned qty;
  unsigned price;
};

struct kind_ops {
  const char *title;
  unsigned (*value)(const struct record *);
  void (*print)(const struct record *);
};

static unsigned plain_value(const struct record *r) { return r->qty * r->price; }
static unsigned tool_value(const struct record *r) { return r->qty * r->price - r->qty * r->price / 10; }
static unsigned kit_value(const struct record *r) { return r->qty * (r->price + 5); }

static void print_short(const struct record *r) { printf("%-7s %3u\n", r->name, r->qty); }
static void print_long(const struct record *r) { printf("%-7s %3u x %4u = %5u\n", r->name, r->qty, r->price, r->qty * r->price); }

static const struct kind_ops kinds[] = {
    {"part", plain_value, print_short},
    {"tool", tool_value, print_long},
    {"kit", kit_value, print_long},
};

static struct record stock[] = {
    {"bolt", PART, 120, 2}, {"saw", TOOL, 3, 40}, {"nut", PART, 300, 1},
    {"drill", TOOL, 2, 90}, {"starter", KIT, 5, 25}, {"washer", PART, 500, 1},
};
#define COUNT (sizeof stock / sizeof stock[0])

static int by_name(const void *a, const void *b) {
  return strcmp(((const struct record *)a)->name, ((const struct record *)b)->name);
}
static int by_qty(const void *a, const void *b) {
  const struct record *x = a, *y = b;
  return x->qty < y->qty ? -1 : x->qty > y->qty;
}
static int by_value(const void *a, const void *b) {
  const struct record *x = a, *y = b;
  unsigned vx = kinds[x->kind].value(x), vy = kinds[y->kind].value(y);
  return vx < vy ? 1 : vx > vy ? -1 : 0;
}

typedef int (*compare_t)(const void *, const void *);

static compare_t order_of(char key) {
  switch (key) {
    case 'n': return by_name;
    case 'q': return by_qty;
    case 'v': return by_value;
    default: return 0;
  }
}

static void list(void) {
  unsigned char i;
  for (i = 0; i < COUNT; i++) kinds[stock[i].kind].print(&stock[i]);
}

static void total(void) {
  unsigned long sum = 0;
  unsigned char i;
  for (i = 0; i < COUNT; i++) sum += kinds[stock[i].kind].value(&stock[i]);
  printf("total %lu\n", sum);
}

static void restock(void) {
  unsigned char i;
  for (i = 0; i < COUNT; i++) {
    switch (stock[i].kind) {
      case PART: if (stock[i].qty < 200) stock[i].qty += 100; break;
      case TOOL: if (stock[i].qty < 3) stock[i].qty++; break;
      case KIT: stock[i].qty += 2; break;
    }
  }
}

struct command {
  const char *name;
  void (*run)(void);
};

/* Sorted by name for bsearch. */
static const struct command commands[] = {
    {"list", list}, {"restock", restock}, {"total", total},
};

static int command_cmp(const void *key, const void *entry) {
  return strcmp((const char *)key, ((const struct command *)entry)->name);
}

static int run_command(const char *name) {
  const struct command *c = bsearch(name, commands, sizeof commands / sizeof commands[0], sizeof commands[0], command_cmp);
  if (!c) return 0;
  c->run();
  return 1;
}

/* Codes of a terminal's keys, far apart. */
static const char *key_name(int code) {
  switch (code) {
    case 8: return "back";
    case 13: return "enter";
    case 27: return "escape";
    case 127: return "delete";
    case 0x1C0: return "up";
    case 0x1C1: return "down";
    default: return "?";
  }
}

void main(void) {
  static const char script[] = "nqv";
  static const int keys[] = {13, 27, 0x1C1, 5};
  unsigned char i;
  for (i = 0; script[i]; i++) {
    compare_t order = order_of(script[i]);
    if (order) qsort(stock, COUNT, sizeof stock[0], order);
    run_command("list");
  }
  run_command("restock");
  run_command("total");
  if (!run_command("dump")) printf("no dump\n");
  for (i = 0; i < sizeof keys / sizeof keys[0]; i++) printf("%s %s\n", key_name(keys[i]), kinds[i % 3].title);
  for (;;) {
  }
}
