// SPDX-License-Identifier: MIT
// kvxinfo run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "extensions.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::TempDir;

namespace {

// Holds only the standard output of one run, since standard error goes to /dev/null, and the exit
// status, which is -1 when the shell did not exit normally.
struct Outcome {
    std::string out;
    int status;
};

// Wraps s in single quotes for the shell that popen runs, and turns each single quote inside into
// '\'' (close, escaped quote, reopen); for example it's becomes 'it'\''s'. Backslashes and bytes
// such as \xff stay literal inside single quotes.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// args is pasted into the command as it stands, so callers pass paths through Quote and may pass
// several options at once; "timeout 60" bounds a run that hangs.
Outcome Kvxinfo(const std::string& args) {
    std::string command = "timeout 60 " + Quote(kvxtest::BinDir() + "/kvxinfo") + " " + args + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    Outcome r{"", -1};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose gives the shell's wait status; when timeout ends kvxinfo, the status seen is the one
    // timeout itself exits with.
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Splits on '\n' with getline, so a final newline adds no empty element while blank lines inside
// stay: "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// The exact output for one file: its bracketed name, the report lines, and one blank line closing
// the record.
TEST(Kvxinfo, PrintsTheReportOfEachFile) {
    Outcome r = Kvxinfo(Quote(kvxtest::SamplePath("ac3_51_448k.ac3")));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "[ac3_51_448k.ac3]\n"
              "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps\n"
              " 168,448Byte 0:00:03.008(3.0080sec)\n\n");
}

// The samples a folder walk takes: those with an extension of the browser's list.
size_t ListedSamples() {
    // Each listed name adds true, that is 1, to n. Only the folder's own entries are counted, not
    // those of subfolders.
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(kvxtest::SamplesDir()))
        n += kvx::desktop::IsListedExtension(kvxtest::Wide(e.path().filename().string()));
    return n;
}

// With --json, each output line is parsed as one complete object, so a record spread over several
// lines fails the parse.
TEST(Kvxinfo, JsonOfEverySampleParses) {
    Outcome r = Kvxinfo("--json " + Quote(kvxtest::SamplesDir()));
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = SplitLines(r.out);
    EXPECT_EQ(lines.size(), ListedSamples());  // the samples whose extensions a folder walk takes
    for (const std::string& line : lines) {
        nlohmann::json j = nlohmann::json::parse(line);
        for (const char* key : {"path", "filetype", "filetype_name", "label", "format", "video", "audio",
                                "extra", "writing_app", "playtime", "filesize", "extension_notice"})
            EXPECT_TRUE(j.contains(key)) << key << " in " << line;
        // get<uint64_t> throws when filesize is not a number, which fails the test as an error.
        EXPECT_GT(j["filesize"].get<uint64_t>(), 0u);
    }
}

// The same folder run with one job and with four must print byte for byte the same output, so the
// parallel run keeps the order of the serial one.
TEST(Kvxinfo, ParallelOutputKeepsInputOrder) {
    std::string samples = Quote(kvxtest::SamplesDir());
    Outcome one = Kvxinfo(samples);
    Outcome four = Kvxinfo("-j 4 " + samples);
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, four.out);
}

// Status 2 stands for a usage error (no arguments, an unknown option, -j 0, the --mpeg-read-mb
// value 1), 0 for --help, and 1 for a file that could not be analysed.
TEST(Kvxinfo, UsageAndExitStatuses) {
    EXPECT_EQ(Kvxinfo("").status, 2);
    EXPECT_EQ(Kvxinfo("--no-such-option x").status, 2);
    EXPECT_EQ(Kvxinfo("-j 0 x").status, 2);
    EXPECT_EQ(Kvxinfo("--mpeg-read-mb 1 x").status, 2);
    EXPECT_EQ(Kvxinfo("--help").status, 0);
    // A missing file still gets a full record, and the file after it is still analysed.
    Outcome missing = Kvxinfo("/nonexistent.mp3 " + Quote(kvxtest::SamplePath("dts_51.dts")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("[nonexistent.mp3]\nファイルをオープンできません\n 0Byte 0:00:00.000(0.0000sec)[2:0.0.0]\n"),
              std::string::npos);
    EXPECT_NE(missing.out.find("[dts_51.dts]\nDTS()"), std::string::npos);  // the next file goes on
}

// Five unreadable kinds of input: empty, plain text, only zero bytes, a name holding the byte
// \xff, and a named pipe. Each record is looked for anywhere in the output, so their order is not
// checked.
TEST(Kvxinfo, BadInputGetsAClearAnswer) {
    TempDir dir;
    kvxtest::WriteFile(dir.File("empty.mp3"), std::string());
    kvxtest::WriteFile(dir.File("notes.mp3"), std::string("just text\n"));
    kvxtest::WriteFile(dir.File("zeros.mp3"), Bytes().Zeros(5000).data);
    kvxtest::WriteFile(dir.File("bad\xff.mp3"), Bytes().Zeros(10).data);
    // A pipe with no writer; it gets the same open failure as the \xff name.
    ASSERT_EQ(::mkfifo(dir.File("pipe.mp3").c_str(), 0644), 0);
    std::string args;
    for (const char* f : {"empty.mp3", "notes.mp3", "zeros.mp3", "bad\xff.mp3", "pipe.mp3"}) args += Quote(dir.File(f)) + " ";
    Outcome r = Kvxinfo(args);
    EXPECT_EQ(r.status, 1);
    for (const char* text : {"[empty.mp3]\n解析不可(ファイルサイズ=0)\n 0Byte 0:00:00.000(0.0000sec)[1:0.0.0]\n",
                             "[notes.mp3]\n解析不可(テキストファイル=0)\n",
                             "[zeros.mp3]\n解析不可(ID3V2以降dummyデータover)\n",
                             "[bad\xff.mp3]\nファイルをオープンできません\n",
                             "[pipe.mp3]\nファイルをオープンできません\n"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

// Each pass adds "/" and 40 letters (41 characters) until the folder reaches 280; a 10-character
// temporary path grows to 10 + 7 × 41 = 297, and "/clip.ac3" adds 9 more. The whole output must be
// the one refusal record, with the path's length in it, and nothing analysed.
TEST(Kvxinfo, PathTooLongForTheRecordIsRefusedNotCut) {
    TempDir dir;
    std::string folder = dir.path();
    while (folder.size() < 280) folder += "/" + std::string(40, 'd');
    std::filesystem::create_directories(folder);
    std::string path = folder + "/clip.ac3";
    kvxtest::WriteFile(path, kvxtest::ReadFile(kvxtest::SamplePath("ac3_51_448k.ac3")));
    Outcome r = Kvxinfo(Quote(path));
    EXPECT_EQ(r.status, 1);
    std::string expected = "[clip.ac3]\nファイル名(フルパス)が長すます(" + std::to_string(path.size()) +
                           ") 256までです\n 0Byte 0:00:00.000(0.0000sec)[3:0.0.0]\n";
    EXPECT_EQ(r.out, expected + "\n");
}

// The walk goes down into sub/deeper, takes a.AC3 whatever the case, leaves out .hidden.ac3 and
// readme.txt (whose bytes are AC3, so the extension decides), and does not follow the loop link
// back.
TEST(Kvxinfo, FolderWalk) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("sub/deeper"));
    std::vector<uint8_t> ac3 = kvxtest::ReadFile(kvxtest::SamplePath("ac3_stereo_44100.ac3"));
    kvxtest::WriteFile(dir.File("b.ac3"), ac3);
    kvxtest::WriteFile(dir.File("a.AC3"), ac3);
    kvxtest::WriteFile(dir.File(".hidden.ac3"), ac3);
    kvxtest::WriteFile(dir.File("readme.txt"), ac3);
    kvxtest::WriteFile(dir.File("sub/deeper/c.ac3"), ac3);
    ASSERT_EQ(::symlink("../..", dir.File("sub/deeper/loop").c_str()), 0);  // back into the walk
    ASSERT_EQ(::mkfifo(dir.File("sub/fifo.mp3").c_str(), 0644), 0);        // not a regular file
    Outcome r = Kvxinfo(Quote(dir.path()));
    // Status 0 means the pipe in sub was not opened, since a file that fails to open makes the
    // status 1.
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> names;
    // find is case-sensitive, hence the two branches. A walk that followed the loop link would
    // list c.ac3 or the others again and fail the comparison.
    for (const std::string& line : SplitLines(r.out))
        if (!line.empty() && line[0] == '[' && line.find(".ac3]") != std::string::npos) names.push_back(line);
        else if (!line.empty() && line[0] == '[' && line.find(".AC3]") != std::string::npos) names.push_back(line);
    EXPECT_EQ(names, (std::vector<std::string>{"[a.AC3]", "[b.ac3]", "[c.ac3]"}));
}

// The folder browser's CSV export in UTF-8: every column, and with --expand
// one more line for each further stream.  (The browser's own export of the
// same files is compared in the browser's tests.)
TEST(Kvxinfo, CsvWithAndWithoutExpansion) {
    const std::string header =
        "\"ファイル名\",\"ビデオ\",\"オーディオ\",\"ファイルサイズ\",\"更新日時\",\"再生時間\",\"サブフォルダ\","
        "\"編集ソフト\",\"その他の情報1\",\"その他の情報2\"";
    const std::string avi = Quote(kvxtest::SamplePath("avi_mpeg4_mp3_ac3_two_audio.avi"));
    // Without --expand, a header line and one line for the file, with the second audio stream
    // marked [2] on that same line.
    Outcome flat = Kvxinfo("--csv " + avi);
    EXPECT_EQ(flat.status, 0);
    std::vector<std::string> lines = SplitLines(flat.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], header);
    // rfind with position 0 only matches at the start, so this tests a prefix.
    EXPECT_EQ(lines[1].rfind("\"avi_mpeg4_mp3_ac3_two_audio.avi\",\"[RIFF(AVI1.0)] 176x144 ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(",\"[2]MPEG1-LayerIII 44100Hz "), std::string::npos) << lines[1];

    // With --expand, the first stream is marked [1/2], and an extra line carries the name, an
    // empty video column and the second stream [2/2], with only three columns.
    lines = SplitLines(Kvxinfo("--csv --expand " + avi).out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find(",\"[1/2]MPEG1-LayerIII 44100Hz "), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "\"avi_mpeg4_mp3_ac3_two_audio.avi\",\"\",\"[2/2]AC3 48000Hz [1Ch(1/0) C CM] 96kbps\"");

    // --expand without --csv is a usage error.
    EXPECT_EQ(Kvxinfo("--expand " + avi).status, 2);
}
