/* SPDX-License-Identifier: MIT */
/*
 * A C caller that knows only the record's byte layout: it declares the record
 * itself, loads libkvx.so by name, binds the exports by name and analyses
 * the files given on its command line, printing the code and the report,
 * then the structured view of the same analysis through kvx.h's C layout.
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "kvx.h"

typedef struct {
    uint16_t path[256];
    int32_t filetype;
    char label[32];
    char format_line[2][512];
    int32_t format_count;
    char comment[128];
    char video_line[10][512];
    int32_t video_count;
    char audio_line[10][512];
    int32_t audio_count;
    char writing_app[512];
    char extra_line[10][512];
    int32_t extra_count;
    int32_t reserved;
    double playtime;
    uint32_t options;
    uint32_t max_read_size;
    uint64_t end_position;
    uint64_t filesize;
} Record;

_Static_assert(sizeof(Record) == 17624, "layout");

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    static const char* names[10] = {"Init", "InitFree", "GetDllVersion", "Unicode", "GetDllComment",
                                    "SetPath", "_GetFileFormat", "GetFileFormat", "GetInfo", "ReFormFull"};
    for (int i = 0; i < 10; ++i)
        if (!dlsym(lib, names[i])) {
            fprintf(stderr, "missing %s\n", names[i]);
            return 1;
        }
    int32_t (*version)(void) = (int32_t(*)(void))dlsym(lib, "GetDllVersion");
    void (*get_format)(Record*) = (void (*)(Record*))dlsym(lib, "GetFileFormat");
    int32_t (*get_info)(Record*) = (int32_t(*)(Record*))dlsym(lib, "GetInfo");
    int32_t (*get_fields)(Record*, KvxFields*) = (int32_t(*)(Record*, KvxFields*))dlsym(lib, "GetInfoFields");
    void (*report)(const Record*, char*, int32_t) = (void (*)(const Record*, char*, int32_t))dlsym(lib, "ReFormFull");
    printf("version %d\n", version());
    for (int a = 2; a < argc; ++a) {
        static Record r;
        memset(&r, 0, sizeof r);
        for (size_t i = 0; argv[a][i] && i < 255; ++i) r.path[i] = (unsigned char)argv[a][i]; /* ASCII paths */
        get_format(&r);
        static KvxFields fields;
        if (get_fields) get_fields(&r, &fields);
        else get_info(&r);
        char text[1024] = {0};
        report(&r, text, 1023);
        printf("%d %s", r.filetype, text);
        /* One line of fields: container, streams, then per stream its codec and figures. */
        printf("\nfields %s %d", fields.container, (int)fields.stream_count);
        for (int i = 0; i < fields.stream_count && i < KVX_FIELD_STREAMS; ++i) {
            const KvxStream* st = &fields.streams[i];
            printf(" %s", st->codec[0] ? st->codec : "?");
            if (st->present & KVX_HAS_SIZE) printf(":%dx%d", (int)st->width, (int)st->height);
            if (st->present & KVX_HAS_FRAME_RATE) printf("@%d/%d", (int)st->fps_num, (int)st->fps_den);
            if (st->present & KVX_HAS_SAMPLE_RATE) printf(":%dHz", (int)st->sample_rate);
            if (st->present & KVX_HAS_CHANNELS) printf("/%dch", (int)st->channels);
            if (st->language[0]) printf("(%s)", st->language);
        }
        printf(" chapters %d\n", (int)fields.chapter_count);
    }
    dlclose(lib);
    return 0;
}
