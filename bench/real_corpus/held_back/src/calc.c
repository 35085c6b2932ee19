/* A small calculator: a tokenizer with a sparse switch, recursive descent,
   errors recovered with setjmp/longjmp, named functions found with bsearch,
   and the binary operators through a table of routine pointers. */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "common.h"

/* Evaluates each fixed input string as an integer expression and prints its value or an error
   code. next() turns the text at src into one token and leaves any number or name in the shared
   statics below. expr, term and primary parse by recursive descent, with * / % binding tighter
   than + and -, and apply operators through binops. Any error longjmps to the setjmp in main with
   a code, which drops the rest of that input. */
static jmp_buf on_error;
static const char *src;
static char token;
static long number;
static char name[8];

typedef long (*binop_t)(long, long);
typedef long (*unary_t)(long);

static long add(long a, long b) { return a + b; }
static long sub(long a, long b) { return a - b; }
static long mul(long a, long b) { return a * b; }
static long divide(long a, long b) {
  if (b == 0) longjmp(on_error, 2);
  return a / b;
}
static long modulo(long a, long b) {
  if (b == 0) longjmp(on_error, 2);
  return a % b;
}

/* opindex indexes this table, so the order must stay add, sub, mul, divide, modulo. '%' reaches
   modulo through opindex's default case. */
static const binop_t binops[] = {add, sub, mul, divide, modulo};

static long f_abs(long x) { return x < 0 ? -x : x; }
static long f_neg(long x) { return -x; }
static long f_sq(long x) { return x * x; }
static long f_half(long x) { return x / 2; }

struct function {
  const char *name;
  unary_t fn;
};
/* Must stay sorted by name, because primary looks names up with bsearch. */
static const struct function functions[] = {
    {"abs", f_abs}, {"half", f_half}, {"neg", f_neg}, {"sq", f_sq},
};

static int by_name(const void *key, const void *entry) {
  return strcmp((const char *)key, ((const struct function *)entry)->name);
}

static void next(void) {
  unsigned char n;
  while (*src == ' ') src++;
  switch (*src) {
    case 0: token = 0; return;
    case '+': case '-': case '*': case '/': case '%': case '(': case ')':
      token = *src++;
      return;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      number = 0;
      while (*src >= '0' && *src <= '9') number = number * 10 + (*src++ - '0');
      token = 'n';
      return;
    default:
      if (*src >= 'a' && *src <= 'z') {
        n = 0;
        while (*src >= 'a' && *src <= 'z' && n < sizeof name - 1) name[n++] = *src++;
        name[n] = 0;
        token = 'f';
        return;
      }
      longjmp(on_error, 1);
  }
}

static long expr(void);

static long primary(void) {
  long v;
  const struct function *f;
  if (token == 'n') {
    v = number;
    next();
    return v;
  }
  if (token == '(') {
    next();
    v = expr();
    if (token != ')') longjmp(on_error, 3);
    next();
    return v;
  }
  if (token == 'f') {
    f = bsearch(name, functions, sizeof functions / sizeof functions[0], sizeof functions[0], by_name);
    if (!f) longjmp(on_error, 4);
    next();
    /* A function applies to one primary, not to a term. In "(7 - 2) * sq 4", sq takes only 4 and
       gives 16, so the whole expression is 80. */
    return f->fn(primary());
  }
  longjmp(on_error, 5);
  return 0;
}

static unsigned char opindex(char op) {
  switch (op) {
    case '+': return 0;
    case '-': return 1;
    case '*': return 2;
    case '/': return 3;
    default: return 4;
  }
}

static long term(void) {
  long v = primary();
  char op;
  while (token == '*' || token == '/' || token == '%') {
    op = token;
    next();
    v = binops[opindex(op)](v, primary());
  }
  return v;
}

static long expr(void) {
  long v = term();
  char op;
  while (token == '+' || token == '-') {
    op = token;
    next();
    v = binops[opindex(op)](v, term());
  }
  return v;
}

static const char *const inputs[] = {
    "1 + 2 * 3", "(7 - 2) * sq 4", "abs (3 - 10) % 4", "100 / (5 - 5)", "half 9 + neg 2", "2 $ 3", "cube 3",
};

void main(void) {
  unsigned char i;
  int code;
  for (i = 0; i < sizeof inputs / sizeof inputs[0]; i++) {
    src = inputs[i];
    /* setjmp is re-armed for each input. The codes are 1 for a bad character, 2 for a zero
       divisor, 3 for a missing ')', 4 for an unknown function and 5 for a token that cannot start
       an operand. For example, "2 $ 3" gives 1 and "cube 3" gives 4. */
    code = setjmp(on_error);
    if (code == 0) {
      next();
      printf("%s = %ld\n", inputs[i], expr());
    } else {
      printf("%s: error %d\n", inputs[i], code);
    }
  }
  for (;;) {
  }
}
