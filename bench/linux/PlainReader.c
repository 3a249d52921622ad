/* The floor of looking through prefixes: reads each file named on the
 * command line to its end through one buffer reused for all of them, and
 * does nothing with the bytes.
 *   plain_reader FILE... */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static char Buffer[1 << 20];

int main(int argc, char** argv) {
    for (int I = 1; I < argc; ++I) {
        int Fd = open(argv[I], O_RDONLY | O_CLOEXEC);
        if (Fd < 0) {
            perror(argv[I]);
            return 1;
        }
        while (read(Fd, Buffer, sizeof Buffer) > 0) {
        }
        close(Fd);
    }
    return 0;
}
