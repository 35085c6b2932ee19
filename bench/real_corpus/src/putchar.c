/*
 * Sends each character to the screen port and returns it unchanged.
 */
#include "common.h"
int putchar(int c) {
  screen = (unsigned char)c;
  return c;
}
