// SPDX-License-Identifier: MIT
// The folder scan's extension filter and the extension notice.
#include <gtest/gtest.h>

#include <cstring>

#include "extensions.h"

using namespace kvx::desktop;

// Case does not matter (b.M2TS, clip.Mkv). Only the whole last extension counts: .of and .ofs are
// listed but .o is not, and a.mp3.part is not taken for its .mp3.
TEST(ExtensionFilter, ListsMediaExtensionsInAnyCase) {
    for (const char16_t* name : {u"a.mpg", u"b.M2TS", u"x.OFR", u"y.ofs", u"z.of", u"clip.Mkv", u"s.msf", u"t.opus",
                                 u"p.aac", u"q.EC3", u"r.eac3", u"s.loas"})
        EXPECT_TRUE(IsListedExtension(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
    for (const char16_t* name : {u"x.txt", u"noext", u"a.o", u"a.mp3.part", u"a.oga", u"a.spx", u"a.wvc"})
        EXPECT_FALSE(IsListedExtension(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
}

TEST(ExtensionNotice, Table) {
    struct Case {
        int filetype;
        int videos;
        const char16_t* ext;
        const char16_t* notice;
        int code_after;
        const char* label = "";
    } cases[] = {
        {12, 1, u".mpg", u"[EXT .mpg->.avi]", 12},
        {12, 1, u".AVI", u"", 12},
        {17, 1, u"", u"[EXT ->.mpg]", 17},
        {14, 1, u".VOB", u"", 14},
        {27, 1, u".m2v", u"[EXT .m2v->.mpg]", 27},
        {20, 0, u".wmv", u"[EXT .wmv->.wma]", 113},
        {20, 0, u".asf", u"", 20},
        {20, 1, u".asf", u"[EXT .asf->.wmv]", 20},
        {21, 1, u".rmvb", u"[EXT .rmvb->.rm]", 21},
        {15, 1, u".mp4", u"", 15},
        {15, 1, u".3gp", u"[EXT .3gp->.mov]", 15},
        {118, 0, u".mp4", u"[EXT .mp4->.m4a]", 118},
        {118, 0, u".aac", u"[EXT .aac->.m4a]", 118, "[Quick Time]"},
        // Bare AAC streams share the code; their label tells them apart.
        {118, 0, u".aac", u"", 118, "[AAC(ADTS)]"},
        {118, 0, u".loas", u"", 118, "[AAC(LOAS)]"},
        {118, 0, u".m4a", u"[EXT .m4a->.aac]", 118, "[AAC(ADTS)]"},
        {23, 1, u".3G2", u"", 23},
        {24, 1, u".m4v", u"[EXT .m4v->.mp4]", 24},
        {18, 1, u".m2ts", u"[EXT .m2ts->.ts]", 18},
        {19, 1, u".ts", u"[EXT .ts->.m2ts]", 19},
        {26, 1, u".webm", u"[EXT .webm->.mkv]", 26},
        {16, 1, u".ogg", u"[EXT .ogg->.ogm]", 16},
        {106, 0, u".wav", u"", 106},
    };
    for (const Case& c : cases) {
        FileInfo fi;
        // Zeroing leaves every field the case does not set at 0; the label defaults to "" for
        // cases without one.
        std::memset(&fi, 0, sizeof fi);
        fi.filetype = c.filetype;
        fi.video_count = c.videos;
        std::strcpy(fi.label, c.label);
        EXPECT_EQ(ExtensionNotice(fi, c.ext), c.notice) << c.filetype;
        EXPECT_EQ(fi.filetype, c.code_after) << c.filetype;
    }
    // NoticeTarget returns the extension after "->" without the closing bracket, and "" for an
    // empty notice.
    EXPECT_EQ(NoticeTarget(u"[EXT .mpg->.avi]"), u".avi");
    EXPECT_EQ(NoticeTarget(u"[EXT ->.m2ts]"), u".m2ts");
    EXPECT_EQ(NoticeTarget(u""), u"");
}
