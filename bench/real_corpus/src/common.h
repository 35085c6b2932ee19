/* Output through a port, as a small machine would print. */
#ifndef CORPUS_COMMON_H
#define CORPUS_COMMON_H
static volatile __sfr __at(0x98) screen;
int putchar(int c);
#endif
