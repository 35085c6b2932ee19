/* Objects with tables of routines: each shape kind has a const table of
   operations, objects point at their table, a visitor walks the list with
   a callback, and a sparse switch picks a kind by its letter. */
#include <stdio.h>
#include <string.h>
#include "common.h"

/* Builds shapes from short text codes and walks them with a visitor callback to print, grow and
   sum their areas. Each shape points at a const table of operations for its kind. make() picks
   that table with kind_of and fills the next free slot of shapes. each() passes every made shape
   and a caller-supplied context to the visitor, and the context's type must match what that
   visitor reads. */
struct shape;
struct shape_ops {
  const char *kind;
  long (*area)(const struct shape *);
  int (*perimeter)(const struct shape *);
  void (*grow)(struct shape *, int);
};

struct shape {
  const struct shape_ops *ops;
  int a;
  int b;
};

static long rect_area(const struct shape *s) { return (long)s->a * s->b; }
static int rect_perimeter(const struct shape *s) { return 2 * (s->a + s->b); }
static void rect_grow(struct shape *s, int by) {
  s->a += by;
  s->b += by;
}
static long square_area(const struct shape *s) { return (long)s->a * s->a; }
static int square_perimeter(const struct shape *s) { return 4 * s->a; }
static void square_grow(struct shape *s, int by) { s->a += by; }
static long tri_area(const struct shape *s) { return (long)s->a * s->b / 2; }
/* Adds the longer side twice: sides 6 and 8 give 6 + 8 + 8 = 22. */
static int tri_perimeter(const struct shape *s) { return s->a + s->b + (s->a > s->b ? s->a : s->b); }

static const struct shape_ops rect_ops = {"rect", rect_area, rect_perimeter, rect_grow};
static const struct shape_ops square_ops = {"square", square_area, square_perimeter, square_grow};
/* Triangles grow through rect_grow, so both a and b change. */
static const struct shape_ops tri_ops = {"tri", tri_area, tri_perimeter, rect_grow};

static struct shape shapes[8];
static unsigned char count;

static const struct shape_ops *kind_of(char letter) {
  switch (letter) {
    case 'r': return &rect_ops;
    case 'q': return &square_ops;
    case 't': return &tri_ops;
    case 'R': return &rect_ops;
    case 'Q': return &square_ops;
    default: return 0;
  }
}

static void make(const char *text) {
  const struct shape_ops *ops = kind_of(text[0]);
  /* Rejects an unknown letter and a full table of 8. "x11" is printed as bad and not counted. */
  if (!ops || count >= sizeof shapes / sizeof shapes[0]) {
    printf("bad %s\n", text);
    return;
  }
  shapes[count].ops = ops;
  shapes[count].a = text[1] - '0';
  /* Sides are single digits. Without a third character b is 0, which the square operations ignore. */
  shapes[count].b = text[2] ? text[2] - '0' : 0;
  count++;
}

typedef void (*visitor_t)(struct shape *, void *);

static void each(visitor_t visit, void *context) {
  unsigned char i;
  for (i = 0; i < count; i++) visit(&shapes[i], context);
}

static void show(struct shape *s, void *context) {
  (void)context;
  printf("%s %ld %d\n", s->ops->kind, s->ops->area(s), s->ops->perimeter(s));
}

static void sum_area(struct shape *s, void *context) { *(long *)context += s->ops->area(s); }

static void grow_all(struct shape *s, void *context) { s->ops->grow(s, *(int *)context); }

void main(void) {
  long total = 0;
  int by = 2;
  char buffer[24];
  make("r34");
  make("q5");
  make("t68");
  make("x11");
  make("Q2");
  each(show, 0);
  each(grow_all, &by);
  /* After growing by 2, the rect is 5x6 = 30, the first square 7 gives 49, the tri 8 by 10 gives
     40 and the second square 4 gives 16. The sum is 135. */
  each(sum_area, &total);
  sprintf(buffer, "sum %ld", total);
  puts(buffer);
  printf("%u shapes, %d chars\n", count, (int)strlen(buffer));
  for (;;) {
  }
}
