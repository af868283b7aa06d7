// SPDX-License-Identifier: MIT
// The codec name table: lookup rules, failure forms, and the shipped table.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "codec.h"
#include "cp932.h"
#include "test_support.h"

using namespace kvx;
using kvxtest::TempDir;

namespace {

int Lookup(const std::string& table, const char* section, const char* key, std::string& name) {
    Codecread c{};
    std::u16string path = kvxtest::Wide(table);
    std::memcpy(c.path, path.data(), path.size() * 2);
    std::strcpy(c.section, section);
    std::strcpy(c.fourcc, key);
    int result = getcodec(c);
    name = c.name;
    return result;
}

}  // namespace

TEST(CodecTable, LookupRules) {
    TempDir dir;
    std::string table = dir.File("kvx-codec.ini");
    kvxtest::WriteFile(table, std::string("[AVI-Video] \r\n"
                                          "DIVX\tnot this section\r\n"
                                          "[AVI-Video]\r\n"
                                          "DIV\tshort key first\r\n"
                                          "' a comment does not end the section\n"
                                          "DIVX\tDivX 4/5\n"
                                          "XVID\n"
                                          "\tno key\n"
                                          "A\tB\tkey with a tab\n"
                                          "EMPT\t\n"
                                          "[AVI-Audio]\n"
                                          "0055\tMP3\n"
                                          "[AVI-Video]\n"
                                          "WMV3\tlater section of the same name\n"));
    std::string name;
    EXPECT_EQ(Lookup(table, "[AVI-Video]", "DIVX", name), kCodecFound);
    EXPECT_EQ(name, "short key first");  // the first entry that is a leading part wins
    EXPECT_EQ(Lookup(table, "[AVI-Video]", "DI", name), kCodecNoEntry);  // a shorter wanted key never matches
    EXPECT_EQ(Lookup(table, "[AVI-Video]", "A\tB", name), kCodecFound);
    EXPECT_EQ(name, "key with a tab");
    EXPECT_EQ(Lookup(table, "[AVI-Video]", "EMPT", name), kCodecFound);
    EXPECT_EQ(name, "");
    EXPECT_EQ(Lookup(table, "[AVI-Video]", "WMV3", name), kCodecNoEntry);
    EXPECT_EQ(Lookup(table, "[AVI-Video]", "XVID", name), kCodecNoEntry);
    EXPECT_EQ(Lookup(table, "[AVI-Audio]", "0055", name), kCodecFound);
    EXPECT_EQ(name, "MP3");
    EXPECT_EQ(Lookup(table, "[MKV]", "V_VP8", name), kCodecNoEntry);
    EXPECT_EQ(Lookup(dir.File("missing.ini"), "[MKV]", "V_VP8", name), kCodecNoTable);
}

// An edited table is read again at the next lookup; lines are read in pieces
// of 255 bytes (a piece after the first can hold an entry), alike in a
// small table and in one too large to keep between lookups.
TEST(CodecTable, EditsAndLargeTables) {
    TempDir dir;
    const std::string table = dir.File("kvx-codec.ini");
    std::string name;
    kvxtest::WriteFile(table, std::string("[AVI-Audio]\n0001\tPCM\n"));
    EXPECT_EQ(Lookup(table, "[AVI-Audio]", "0001", name), kCodecFound);
    EXPECT_EQ(name, "PCM");
    kvxtest::WriteFile(table, std::string("[AVI-Audio]\n0001\tLinear PCM\n"));
    EXPECT_EQ(Lookup(table, "[AVI-Audio]", "0001", name), kCodecFound);
    EXPECT_EQ(name, "Linear PCM");

    const std::string body = "[AVI-Audio]\n' " + std::string(253, 'x') + "0002\tsplit\n0055\tMP3\n";
    for (const size_t padding : {size_t{0}, size_t{1} << 21}) {
        std::string text;
        while (text.size() < padding) text += "' a comment line before the sections\n";
        kvxtest::WriteFile(table, text + body);
        EXPECT_EQ(Lookup(table, "[AVI-Audio]", "0002", name), kCodecFound) << padding;
        EXPECT_EQ(name, "split") << padding;
        EXPECT_EQ(Lookup(table, "[AVI-Audio]", "0055", name), kCodecFound) << padding;
        EXPECT_EQ(name, "MP3") << padding;
    }
}

TEST(CodecTable, CallersFallbackTexts) {
    TempDir dir;
    kvxtest::WriteFile(dir.File("kvx-codec.ini"), std::string("[AVI-Audio]\r\n0001\tPCM\r\n"));
    SetCodecFolder(kvxtest::Wide(dir.path() + "/"));
    EXPECT_EQ(CodecName("[AVI-Audio]", "0001"), "PCM");
    EXPECT_EQ(kvxtest::Utf8(CodecName("[AVI-Audio]", "0002")), "該当無し0002");
    SetCodecFolder(kvxtest::Wide(dir.path() + "/nowhere/"));
    EXPECT_EQ(kvxtest::Utf8(CodecName("[AVI-Audio]", "0001")), "C無0001");
    SetCodecFolder(kvxtest::Wide(kvxtest::BinDir() + "/"));  // the program folder's table again
}

// The shipped table is real CP932 with every section the library asks for,
// and lists no key after an entry that is its own leading part (such a key
// could never be found).
TEST(CodecTable, ShippedTable) {
    std::ifstream in(kvxtest::BinDir() + "/kvx-codec.ini", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream all;
    all << in.rdbuf();
    std::string utf8;
    std::string raw = all.str();
    EXPECT_EQ(kvxtest::Cp932(kvx::Cp932ToUtf8(raw)), raw) << "not clean CP932";

    std::set<std::string> sections;
    std::string section, line;
    std::vector<std::string> keys;
    int entries = 0;
    std::istringstream lines(raw);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '\'') continue;
        if (line[0] == '[') {
            EXPECT_TRUE(sections.insert(line).second) << "section twice: " << line;
            section = line;
            keys.clear();
            continue;
        }
        size_t tab = line.rfind('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string key = line.substr(0, tab);
        for (const std::string& earlier : keys)
            EXPECT_NE(key.compare(0, earlier.size(), earlier), 0)
                << section << ": " << key << " comes after its leading part " << earlier;
        keys.push_back(key);
        ++entries;
    }
    for (const char* s : {"[AVI-Video]", "[AVI-Audio]", "[WAV-EXT]", "[QT-VIDEO]", "[QT-AUDIO]", "[QT-BRAND]",
                          "[DIVX,XVID]", "[MKV]", "[REAL]"})
        EXPECT_TRUE(sections.count(s)) << s;
    EXPECT_GT(entries, 100);
}
