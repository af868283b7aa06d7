/* SPDX-License-Identifier: MIT */
/*
 * Stand-ins for libkvx.so that fail the programs' start-up checks: an old
 * version, a build that is not Unicode, a missing entry point.  Built several
 * times with different definitions.
 */
#include <stdint.h>

#ifndef STANDIN_VERSION
#define STANDIN_VERSION 200601
#endif
#ifndef STANDIN_UNICODE
#define STANDIN_UNICODE 1
#endif

#define EXPORT __attribute__((visibility("default")))

EXPORT void Init(void) {}
EXPORT void InitFree(void) {}
EXPORT int32_t GetDllVersion(void) { return STANDIN_VERSION; }
EXPORT int32_t Unicode(void) { return STANDIN_UNICODE; }
EXPORT void GetDllComment(void* info) { (void)info; }
EXPORT void SetPath(const void* folder) { (void)folder; }
EXPORT void GetFileFormat(void* info) { (void)info; }
#ifndef STANDIN_WITHOUT_GETINFO
EXPORT int32_t GetInfo(void* info) {
    (void)info;
    return 0;
}
#endif
EXPORT void ReFormFull(const void* info, char* out, int32_t capacity) {
    (void)info;
    if (capacity > 0) out[0] = 0;
}
