/* SPDX-License-Identifier: MIT */
/* The library's header compiles as C, with its layout checks. */
#include "kvx.h"

int kvx_header_is_c(void) { return (int)sizeof(FileInfo) + FILETYPE_MPEG2 + OPT_DELAY_MS; }
