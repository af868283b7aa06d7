// SPDX-License-Identifier: MIT
// The viewer's report run without its window: the reading options and read
// sizes each detected code gets, the version line, and the read sizes taken
// from the folder browser's settings file.
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "browser_support.h"
#include "report.h"
#include "settings.h"
#include "settings_file.h"

using namespace veru;

namespace {

// A library that detects every file as `g_filetype` and remembers what the
// analysis was handed.
int32_t g_filetype = 0;
// g_options and g_max_read_size keep only the last values FakeInfo copied out of the record, so
// each row of optionsByDetectedCode sees just its own analysis.
uint32_t g_options = 0, g_max_read_size = 0;
// Cleared before each FileBlock call so that a row can prove the analysis ran, rather than reading
// values left over from an earlier row.
bool g_analysed = false;

// Every file gets the code the current row stored in g_filetype. The rows' expected options change
// with this code, so the options and read size are settled after this call and before GetInfo.
void FakeFormat(FileInfo* fi) { fi->filetype = g_filetype; }
// Copies the options word and max_read_size out of the record at analysis time and always returns
// 0.
int32_t FakeInfo(FileInfo* fi) {
    g_options = fi->options;
    g_max_read_size = fi->max_read_size;
    g_analysed = true;
    return 0;
}
// This text, with its CRLF, is what sits between the bracketed name and the closing empty line of
// the expected block "[clip.bin]\r\nreport\r\n\r\n".
void FakeReport(const FileInfo*, char* out, int32_t) { std::strcpy(out, "report\r\n"); }
// " (test)" is written into the record's comment field, and versionLine expects it at the end of
// the version line, right after the DLL number.
void FakeComment(FileInfo* fi) { std::strcpy(fi->comment, " (test)"); }
// 70000 appears in the version line as "070000", padded with zeros to six digits.
int32_t FakeVersion() { return 70000; }

// Builds a KvxApi from the five functions above. All the state the tests check lives in the
// globals, so each call can build a new one.
kvx::desktop::KvxApi FakeApi() {
    kvx::desktop::KvxApi api;
    api.GetFileFormat = FakeFormat;
    api.GetInfo = FakeInfo;
    api.ReFormFull = FakeReport;
    api.GetDllComment = FakeComment;
    api.GetDllVersion = FakeVersion;
    return api;
}

// One mebibyte, 1 << 20 = 1048576 bytes. The browser's file gives sizes in these units, so "5"
// under [ReadMaxSize] reads back as 5 * kMiB = 5242880.
constexpr uint32_t kMiB = 1u << 20;

}  // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    // Read sizes apply to MPEG program streams and ASF only, and only when
    // the browser's file gave them; each option bit to its own code.
    void optionsByDetectedCode_data() {
        // filetype is the code the library reports, with_sizes says whether RunOptions carries the
        // browser's read sizes, and all_options turns every option flag on. The last two columns
        // are the options word and max_read_size the record must hold.
        QTest::addColumn<int>("filetype");
        QTest::addColumn<bool>("with_sizes");
        QTest::addColumn<bool>("all_options");
        QTest::addColumn<uint32_t>("options");
        QTest::addColumn<uint32_t>("max_read_size");
        // For each of these codes the row with sizes expects the MPEG size of 5 MiB and never the
        // ASF 20 MiB. Its options stay 0 because all_options is false.
        for (int code : {13, 14, 17, 27}) {
            const QByteArray name = "MPEG " + QByteArray::number(code);
            QTest::newRow(name + " without sizes") << code << false << false << 0u << 0u;
            QTest::newRow(name + " with sizes") << code << true << false << 0u << 5 * kMiB;
        }
        QTest::newRow("ASF 20 without sizes") << 20 << false << false << 0u << 0u;
        QTest::newRow("ASF 20") << 20 << true << false << 0u << 20 * kMiB;
        QTest::newRow("WMA 113") << 113 << true << false << 0u << 20 * kMiB;
        // With sizes given and every option on, code 12 still gets 0 for both. The record
        // therefore only takes what the detected code allows.
        QTest::newRow("AVI takes neither") << 12 << true << true << 0u << 0u;
        // The three delay flags set all three delay bits at once, together with the MPEG read
        // size.
        QTest::newRow("MPEG-2 delay options")
            << 17 << true << true << uint32_t(OPT_DELAY_MS | OPT_DELAY_PTS | OPT_DELAY_SAMPLES) << 5 * kMiB;
        // With every option on, code 13 still gets options 0, while code 17 above got the delay
        // bits.
        QTest::newRow("MPEG-1 has no delay options") << 13 << false << true << 0u << 0u;
        // WavPack and FLV each get only their own bit and no read size, even though sizes were
        // given.
        QTest::newRow("WavPack") << 125 << true << true << uint32_t(OPT_WAVPACK_METASEEK) << 0u;
        QTest::newRow("FLV") << 28 << true << true << uint32_t(OPT_FLV_FORCE_PLAYTIME) << 0u;
    }
    void optionsByDetectedCode() {
        QFETCH(int, filetype);
        QFETCH(bool, with_sizes);
        QFETCH(bool, all_options);
        QFETCH(uint32_t, options);
        QFETCH(uint32_t, max_read_size);
        // Each row writes a new one-byte file in a temporary folder. Its content does not matter,
        // because the code comes from g_filetype.
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.bin");
        browsertest::WriteText(path, "x");
        RunOptions o;
        if (with_sizes) {
            o.read.mpeg_read_bytes = 5 * kMiB;
            o.read.asf_read_bytes = 20 * kMiB;
        }
        // All five option flags follow all_options together. Which bits reach the record then
        // depends only on the detected code.
        o.read.delay_ms = o.read.delay_pts = o.read.delay_samples = all_options;
        o.read.wavpack_metaseek = o.read.flv_force_playtime = all_options;
        // Set before FileBlock, because FakeFormat reads it during that call.
        g_filetype = filetype;
        g_analysed = false;
        auto record = std::make_unique<FileInfo>();
        // The lambda returns false for any string it is given. The block expected below is the
        // bare file name in brackets, the report text and an empty line, each ending in CRLF.
        const QString block = FileBlock(FakeApi(), QFile::encodeName(path), o, [](const QString&) { return false; }, *record);
        QVERIFY(g_analysed);
        QCOMPARE(g_options, options);
        QCOMPARE(g_max_read_size, max_read_size);
        QCOMPARE(block, QString("[clip.bin]\r\nreport\r\n\r\n"));
    }

    // The caption, the version with six digits and the record's comment.
    void versionLine() {
        // The record is zeroed first, so the expected line holds only what the API supplies: the
        // caption, "DLL 070000" and " (test)".
        auto record = std::make_unique<FileInfo>();
        std::memset(record.get(), 0, sizeof(FileInfo));
        QCOMPARE(VersionLine(FakeApi(), *record), QString("Kelvara mini 200601 Unicode / DLL 070000 (test)\r\n"));
        // ReportText is given an empty file list, so the expected text is the version line alone,
        // with no blocks before it.
        g_filetype = 1;
        QCOMPARE(ReportText(FakeApi(), {}, RunOptions{}, {}),
                 QString("Kelvara mini 200601 Unicode / DLL 070000 (test)\r\n"));
    }

    void readSizesFromTheBrowsersFile_data() {
        QTest::addColumn<QByteArray>("text");  // null: no file
        QTest::addColumn<bool>("found");
        QTest::addColumn<uint32_t>("mpeg");
        QTest::addColumn<uint32_t>("asf");
        QTest::newRow("no file") << QByteArray() << false << 0u << 0u;
        // Both sections are read, in MiB: 5 and 20 become 5 * 1048576 and 20 * 1048576 bytes.
        QTest::newRow("both") << QByteArray("[ReadMaxSize]\r\n5\r\n[WMVReadMaxSize]\r\n20\r\n") << true << 5 * kMiB
                              << 20 * kMiB;
        // LF line ends are read as well as CRLF, and a line outside any section is passed over.
        // The missing [ReadMaxSize] leaves 0 while found stays true.
        QTest::newRow("LF lines, one section") << QByteArray("x\n[WMVReadMaxSize]\n12\n") << true << 0u << 12 * kMiB;
        // A header with no value line after it leaves its size at 0.
        QTest::newRow("a header as the last line") << QByteArray("[ReadMaxSize]\r\n") << true << 0u << 0u;
        // 500 MiB = 524288000 bytes still fits in 32 bits, so it is kept.
        QTest::newRow("above the browser's range") << QByteArray("[ReadMaxSize]\r\n500\r\n") << true << 500 * kMiB << 0u;
        // A size that does not fit the record's 32 bits, or none at all,
        // leaves the library's default.
        QTest::newRow("too large") << QByteArray("[ReadMaxSize]\r\n4096\r\n") << true << 0u << 0u;
        // Like "too large", these rows keep found true, because the file itself was read.
        QTest::newRow("negative") << QByteArray("[ReadMaxSize]\r\n-3\r\n") << true << 0u << 0u;
        QTest::newRow("not a number") << QByteArray("[WMVReadMaxSize]\r\nten\r\n") << true << 0u << 0u;
    }
    void readSizesFromTheBrowsersFile() {
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        QFETCH(uint32_t, mpeg);
        QFETCH(uint32_t, asf);
        QTemporaryDir dir;
        const QString path = dir.filePath("kelvara.ini");
        // A null text writes nothing, so the path does not exist and found comes back false.
        if (!text.isNull()) browsertest::WriteText(path, text);
        const ReadSizes sizes = ReadBrowserReadSizes(path);
        QCOMPARE(sizes.found, found);
        QCOMPARE(sizes.mpeg_bytes, mpeg);
        QCOMPARE(sizes.asf_bytes, asf);
    }

    // A file the folder browser wrote itself.
    void readSizesOfAFileTheBrowserWrote() {
        QTemporaryDir dir;
        const QString path = dir.filePath("kelvara.ini");
        // WriteSettings returns an empty string when it succeeds. Reading back 7 and 30 as 7 *
        // kMiB = 7340032 and 30 * kMiB shows that the writer and the reader agree on section names
        // and units.
        kelvara::OptionState state;
        state.mpeg_read_mb = 7;
        state.wmv_read_mb = 30;
        QCOMPARE(kelvara::WriteSettings(path, state, false), QString());
        const ReadSizes sizes = ReadBrowserReadSizes(path);
        QCOMPARE(sizes.mpeg_bytes, 7 * kMiB);
        QCOMPARE(sizes.asf_bytes, 30 * kMiB);
    }
};

// Runs without a GUI application, since the report needs no window.
QTEST_GUILESS_MAIN(ReportTest)
#include "report_test.moc"
