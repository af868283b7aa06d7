/* SPDX-License-Identifier: MIT */
/* A C program built against the installed library with pkg-config: prints
 * the full report of each file, as a C caller of libkvx writes it.
 *   kvx_report CODEC_FOLDER FILE...   (CODEC_FOLDER: pkg-config --variable=codecdir kvx) */
#include <kvx.h>
#include <stdio.h>
#include <string.h>

/* UTF-8 to UTF-16 for the record's path; 0 when it does not fit or is not UTF-8. */
static int to_utf16(const char* in, char16_t* out, size_t room) {
    size_t n = 0;
    const unsigned char* p = (const unsigned char*)in;
    while (*p) {
        unsigned long c;
        int more;
        if (*p < 0x80) { c = *p; more = 0; }
        else if ((*p & 0xE0) == 0xC0) { c = *p & 0x1F; more = 1; }
        else if ((*p & 0xF0) == 0xE0) { c = *p & 0x0F; more = 2; }
        else if ((*p & 0xF8) == 0xF0) { c = *p & 0x07; more = 3; }
        else return 0;
        ++p;
        for (; more > 0; --more, ++p) {
            if ((*p & 0xC0) != 0x80) return 0;
            c = (c << 6) | (*p & 0x3F);
        }
        if (c >= 0x10000) {
            if (n + 2 > room) return 0;
            out[n++] = (char16_t)(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = (char16_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            if (n + 1 > room) return 0;
            out[n++] = (char16_t)c;
        }
    }
    return 1;
}

int main(int argc, char** argv) {
    static FileInfo info;
    char16_t folder[256] = {0};
    char report[1024];
    int status = 0;
    if (argc < 3) {
        fprintf(stderr, "usage: kvx_report CODEC_FOLDER FILE...\n");
        return 2;
    }
    /* The library reads FOLDER + "kvx-codec.ini": the folder ends with '/'. */
    char folder_slash[512];
    if (snprintf(folder_slash, sizeof folder_slash, "%s/", argv[1]) >= (int)sizeof folder_slash ||
        !to_utf16(folder_slash, folder, 255))
        return 2;
    SetPath(folder);
    Init();
    for (int i = 2; i < argc; ++i) {
        memset(&info, 0, sizeof info);
        if (!to_utf16(argv[i], info.path, KVX_PATH_UNITS)) {
            status = 1;
            continue;
        }
        GetFileFormat(&info);
        if (info.filetype != FILETYPE_OPENFAILED) GetInfo(&info);
        memset(report, 0, sizeof report);
        ReFormFull(&info, report, (int32_t)sizeof report - 1);
        fputs(report, stdout);
        if (info.filetype == FILETYPE_OPENFAILED) status = 1;
    }
    InitFree();
    printf("version %d\n", (int)GetDllVersion());
    return status;
}
