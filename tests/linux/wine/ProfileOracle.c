/* Runs profile reads and writes through the Windows profile functions and
 * prints what they return, so that another implementation can be compared
 * with them. Every argument is one operation, or @FILE for a file holding one
 * operation a line. Fields are separated by ':' and written in hex, so that
 * every byte passes; a field "-" is a null pointer.
 *
 *   acp                          prints the ANSI code page
 *   read:SIZE:FILE:SEC:KEY:DEF   reads through a buffer of SIZE (decimal)
 *                                bytes; prints the count returned, then the
 *                                bytes copied and the NUL after them in hex
 *   write:FILE:SEC:KEY:VALUE     prints 1 or 0
 *   dump:FILE                    prints "s NAME" for each section (first
 *                                the lines before the first, without a name)
 *                                and "k NAME VALUE" for each of its keys, read
 *                                back one by one
 *   raw:FILE                     prints "s NAME ENTRIES" for each section
 *                                (first the lines before the first), ENTRIES
 *                                the section's lines as Wine holds them (in
 *                                hex, each ended by a NUL), then "end"
 *   regload:FILE                 loads FILE, a registry file, as the key
 *                                HKEY_LOCAL_MACHINE\FlpHive; prints the code
 *   regunload                    unloads it again; prints the code
 *   reg:SIZE:SUBKEY:VALUE        opens SUBKEY under the loaded key for reading
 *                                and reads VALUE through a buffer of SIZE
 *                                (decimal) bytes; prints the code of the open,
 *                                then the query's code, type and size, and the
 *                                data when it succeeded
 *   bestfit:PAGE                 converts each UTF-16 unit from 0x80 on that
 *                                is no surrogate to code page PAGE; prints
 *                                "UNIT BYTES" (hex) for each that does not
 *                                come back as itself and is not "?", then "end"
 *   convert:PAGE                 the same for every such unit
 *
 * The answer to each operation is one line (a dump, one line per entry,
 * then "end") on stdout. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static char* FromHex(const char* Hex, size_t Len, int* IsNull) {
    char* Out;
    size_t I;
    *IsNull = Len == 1 && Hex[0] == '-';
    Out = malloc(Len / 2 + 1);
    for (I = 0; I + 1 < Len; I += 2) {
        char Pair[3] = {Hex[I], Hex[I + 1], 0};
        Out[I / 2] = (char)strtoul(Pair, NULL, 16);
    }
    Out[Len / 2] = 0;
    return Out;
}

static void PrintHex(const char* Bytes, size_t Len) {
    size_t I;
    if (Len == 0)
        fputc('.', stdout);
    for (I = 0; I < Len; ++I)
        printf("%02x", (unsigned char)Bytes[I]);
}

#define MAXFIELDS 6

/* Splits Op at ':' into decoded fields; returns the count. */
static int Split(const char* Op, char** Fields, int* Null) {
    int N = 0;
    const char* Start = Op;
    for (;;) {
        const char* End = strchr(Start, ':');
        size_t Len = End ? (size_t)(End - Start) : strlen(Start);
        if (N == MAXFIELDS)
            return N;
        Fields[N] = FromHex(Start, Len, &Null[N]);
        ++N;
        if (!End)
            return N;
        Start = End + 1;
    }
}

#define BIG (1 << 17)
static char Buffer[BIG];
static char Keys[BIG];
static char Value[BIG];

static void Dump(const char* File) {
    /* The lines before the first section come first, as a section without
       a name. */
    DWORD N = GetPrivateProfileStringA(NULL, NULL, "", Buffer + 1, BIG - 1, File) + 1;
    const char* Section;
    Buffer[0] = 0;
    for (Section = Buffer; Section < Buffer + N; Section += strlen(Section) + 1) {
        DWORD K;
        const char* Key;
        printf("s ");
        PrintHex(Section, strlen(Section));
        printf("\n");
        K = GetPrivateProfileStringA(Section, NULL, "", Keys, BIG, File);
        for (Key = Keys; Key < Keys + K; Key += strlen(Key) + 1) {
            DWORD V = GetPrivateProfileStringA(Section, Key, "\x01", Value, BIG, File);
            printf("k ");
            PrintHex(Key, strlen(Key));
            printf(" ");
            PrintHex(Value, V);
            printf("\n");
        }
    }
    printf("end\n");
}

static void RegRead(DWORD Size, const char* SubKey, const char* Name) {
    HKEY Hive, Key;
    DWORD Type = 0xFFFF, Got = Size;
    LONG Open, Query = -1;
    BYTE* Data = malloc(Size ? Size : 1);
    Open = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "FlpHive", 0, KEY_READ, &Hive);
    if (Open == ERROR_SUCCESS) {
        Open = RegOpenKeyExA(Hive, SubKey, 0, KEY_READ, &Key);
        if (Open == ERROR_SUCCESS) {
            Query = RegQueryValueExA(Key, Name, NULL, &Type, Data, &Got);
            RegCloseKey(Key);
        }
        RegCloseKey(Hive);
    }
    printf("%ld %ld %lu %lu ", (long)Open, (long)Query, (unsigned long)Type, (unsigned long)Got);
    PrintHex((const char*)Data, Query == ERROR_SUCCESS && Got <= Size ? Got : 0);
    printf("\n");
    free(Data);
}

static void BestFit(UINT Page, int All) {
    unsigned Unit;
    for (Unit = 0x80; Unit <= 0xFFFF; ++Unit) {
        WCHAR In = (WCHAR)Unit, Back[4];
        char Out[8];
        int N, M;
        if (Unit >= 0xD800 && Unit <= 0xDFFF)
            continue;
        N = WideCharToMultiByte(Page, 0, &In, 1, Out, sizeof Out, NULL, NULL);
        M = MultiByteToWideChar(Page, 0, Out, N, Back, 4);
        if (N > 0 && (All || (!(M == 1 && Back[0] == In) && !(N == 1 && Out[0] == '?')))) {
            printf("%04x ", Unit);
            PrintHex(Out, (size_t)N);
            printf("\n");
        }
    }
    printf("end\n");
}

static void Raw(const char* File) {
    DWORD N = GetPrivateProfileStringA(NULL, NULL, "", Buffer + 1, BIG - 1, File) + 1;
    const char* Section;
    Buffer[0] = 0;
    for (Section = Buffer; Section < Buffer + N; Section += strlen(Section) + 1) {
        DWORD K = GetPrivateProfileSectionA(Section, Keys, BIG, File);
        printf("s ");
        PrintHex(Section, strlen(Section));
        printf(" ");
        PrintHex(Keys, K);
        printf("\n");
    }
    printf("end\n");
}

static void Run(const char* Op) {
    char* Fields[MAXFIELDS] = {0};
    int Null[MAXFIELDS] = {0};
    int I;
    if (strcmp(Op, "acp") == 0) {
        printf("%u\n", GetACP());
        return;
    }
    if (strcmp(Op, "regunload") == 0) {
        printf("%ld\n", (long)RegUnLoadKeyA(HKEY_LOCAL_MACHINE, "FlpHive"));
        return;
    }
    if (strncmp(Op, "bestfit:", 8) == 0) {
        BestFit((UINT)strtoul(Op + 8, NULL, 10), 0);
        return;
    }
    if (strncmp(Op, "convert:", 8) == 0) {
        BestFit((UINT)strtoul(Op + 8, NULL, 10), 1);
        return;
    }
    if (strncmp(Op, "read:", 5) == 0 && strchr(Op + 5, ':') &&
        Split(strchr(Op + 5, ':') + 1, Fields, Null) == 4) {
        DWORD Size = (DWORD)strtoul(Op + 5, NULL, 10);
        char* Out = malloc(Size ? Size : 1);
        DWORD N = GetPrivateProfileStringA(Null[1] ? NULL : Fields[1], Null[2] ? NULL : Fields[2],
                                           Null[3] ? NULL : Fields[3], Out, Size, Fields[0]);
        printf("%lu ", (unsigned long)N);
        PrintHex(Out, Size && N < Size ? N + 1 : 0);
        printf("\n");
        free(Out);
    } else if (strncmp(Op, "write:", 6) == 0 && Split(Op + 6, Fields, Null) == 4) {
        BOOL Ok = WritePrivateProfileStringA(Null[1] ? NULL : Fields[1], Null[2] ? NULL : Fields[2],
                                             Null[3] ? NULL : Fields[3], Fields[0]);
        printf("%d\n", Ok ? 1 : 0);
    } else if (strncmp(Op, "regload:", 8) == 0 && Split(Op + 8, Fields, Null) == 1) {
        printf("%ld\n", (long)RegLoadKeyA(HKEY_LOCAL_MACHINE, "FlpHive", Fields[0]));
    } else if (strncmp(Op, "reg:", 4) == 0 && strchr(Op + 4, ':') &&
               Split(strchr(Op + 4, ':') + 1, Fields, Null) == 2) {
        RegRead((DWORD)strtoul(Op + 4, NULL, 10), Fields[0], Null[1] ? NULL : Fields[1]);
    } else if (strncmp(Op, "raw:", 4) == 0 && Split(Op + 4, Fields, Null) == 1) {
        Raw(Fields[0]);
    } else if (strncmp(Op, "dump:", 5) == 0 && Split(Op + 5, Fields, Null) == 1) {
        Dump(Fields[0]);
    } else {
        printf("bad\n");
    }
    for (I = 0; I < MAXFIELDS; ++I)
        free(Fields[I]);
}

static void RunFile(const char* Name) {
    static char Line[BIG];
    FILE* In = fopen(Name, "rb");
    if (!In) {
        printf("bad\n");
        return;
    }
    while (fgets(Line, sizeof Line, In)) {
        size_t Len = strlen(Line);
        while (Len && (Line[Len - 1] == '\n' || Line[Len - 1] == '\r'))
            Line[--Len] = 0;
        if (Len)
            Run(Line);
    }
    fclose(In);
}

/* Loading a registry file needs the right to restore one. */
static void EnableRestore(void) {
    HANDLE Token;
    TOKEN_PRIVILEGES Privileges;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &Token))
        return;
    Privileges.PrivilegeCount = 1;
    Privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(NULL, "SeRestorePrivilege", &Privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(Token, FALSE, &Privileges, 0, NULL, NULL);
    CloseHandle(Token);
}

int main(int argc, char** argv) {
    int I;
    EnableRestore();
    for (I = 1; I < argc; ++I) {
        if (argv[I][0] == '@')
            RunFile(argv[I] + 1);
        else
            Run(argv[I]);
    }
    /* Everything written reaches the disk before the process ends. */
    WritePrivateProfileStringA(NULL, NULL, NULL, "win.ini");
    fflush(stdout);
    return 0;
}
