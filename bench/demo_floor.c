/* The floor for the demo's whole-process time: a static C program that
   writes the same eleven bytes and exits. */
#include <unistd.h>

int main(void) { return write(1, "123LdfjlSdf", 11) == 11 ? 0 : 1; }
