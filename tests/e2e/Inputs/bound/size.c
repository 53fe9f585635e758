/* Prints the size of the bound structure, as the editor's build sees it. */
#include <stdio.h>

#include "bind.h"

int main(void) {
    printf("%lu\n", (unsigned long)sizeof(bind_stuff));
    return 0;
}
