/* Devices with routine pointers in structures, set up as initialised data. */
#include <stdio.h>
#include "common.h"

/* Writes i * 17 to each device and prints what its read routine then returns. ram stores 0 and
   returns 0. rom refuses 17 and returns 0x5A. null discards 34 and returns 0xFF. */
struct device {
  const char *name;
  unsigned char (*read)(void);
  void (*write)(unsigned char);
  unsigned char state;
};

static unsigned char ram_cell;
static unsigned char ram_read(void) { return ram_cell; }
static void ram_write(unsigned char v) { ram_cell = v; }
static unsigned char rom_read(void) { return 0x5A; }
static void rom_write(unsigned char v) { printf("rom write %u refused\n", v); }
static unsigned char null_read(void) { return 0xFF; }
static void null_write(unsigned char v) { (void)v; }

struct device devices[] = {
    {"ram", ram_read, ram_write, 0},
    {"rom", rom_read, rom_write, 1},
    {"null", null_read, null_write, 2},
};

void main(void) {
  unsigned char i;
  for (i = 0; i < 3; i++) {
    devices[i].write(i * 17);
    printf("%s: %u\n", devices[i].name, devices[i].read());
  }
  for (;;) {
  }
}
