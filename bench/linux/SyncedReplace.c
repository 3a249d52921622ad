/* The floor of a switch as a whole process: one synced replacement of a file
 * by the same bytes with a change, done the plainest way (a temporary file in
 * the same folder, fsync, rename over the file, fsync of the folder).
 *   synced_replace FILE */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static char Bytes[1 << 16];
    char Temporary[4096], Folder[4096];
    if (argc != 2 || snprintf(Temporary, sizeof Temporary, "%s.XXXXXX", argv[1]) >= 4096)
        return 2;
    int In = open(argv[1], O_RDONLY);
    ssize_t Size = In < 0 ? -1 : read(In, Bytes, sizeof Bytes);
    if (Size <= 0)
        return 1;
    close(In);
    Bytes[0] ^= 0x20; /* the change: a letter's case, so every run changes the file */
    int Out = mkstemp(Temporary);
    if (Out < 0 || write(Out, Bytes, (size_t)Size) != Size || fsync(Out) != 0 || close(Out) != 0 ||
        rename(Temporary, argv[1]) != 0)
        return 1;
    strcpy(Folder, argv[1]);
    int Dir = open(dirname(Folder), O_RDONLY | O_DIRECTORY);
    if (Dir < 0 || fsync(Dir) != 0)
        return 1;
    close(Dir);
    return 0;
}
