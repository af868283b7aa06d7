// SPDX-License-Identifier: MIT
// Renaming with details, the trim and the extension fix: the layout of every
// file kind as one table, fields, trims, the rename loops on disk (a clash
// that leaves both files whole, failures with their reasons, the extension
// fix updating the list in place), and the commands through the window (two
// tags and one trim, the extension fix after an analysis).
#include <QAction>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "Unit1.h"
#include "browser_support.h"
#include "extension_fix.h"
#include "filelist_model.h"
#include "rename_details.h"
#include "rename_files.h"

using namespace kelvara;

namespace {

// Builds a listed entry without any analysis. The video text goes in the file row's stream cell
// and the audio text in the folder row's stream cell. The play time goes in the folder row's size
// cell, and the kind becomes file_icon. The default play time, 00:01:00.060, shows up in names as
// 00.01.00.060.
FileEntry Listed(const QString& folder, const QString& name, int kind, const QString& video, const QString& audio,
                 const QString& playtime = "00:01:00.060") {
    FileEntry e;
    e.cells[kFileRow][kNameColumn] = name;
    e.cells[kFolderRow][kNameColumn] = folder;
    e.cells[kFileRow][kStreamColumn] = video;
    e.cells[kFolderRow][kStreamColumn] = audio;
    e.cells[kFolderRow][kSizeColumn] = playtime;
    e.file_icon = kind;
    return e;
}

using Options = QList<int>;  // checked "[rename]" bits

// Clears all 13 boxes and then sets the listed bits, so each call starts from nothing checked.
void Check(bool (&boxes)[13], const Options& options) {
    for (bool& box : boxes) box = false;
    for (int bit : options) boxes[bit] = true;
}

// The AVI, MP3, MPEG program-stream and AC3 texts are shared by the layout table and the on-disk
// cases.
const QString kAviVideo = "[RIFF(AVI1.0)] 640x480 24Bit 29.970fps 1800f 1500.000kbps [XviD 1.3.7] [XVID/xvid]";
const QString kMp3Audio = "MPEG1-LayerIII 44100Hz [CBR Joint Stereo] 128.00kbps";
const QString kPsVideo = "[MPEG2] 720x480 16:9 9000kbps 29.97fps 229376Byte interlace MP@ML";
const QString kAc3Audio = "AC3 48000Hz [1Ch(1/0) C CM] 128kbps";

}  // namespace

class RenameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<browsertest::RecordingSink> sink_;
    std::unique_ptr<browsertest::ProgramFolder> program_;
    std::unique_ptr<QTemporaryDir> dir_;

    // The trailing slash matters: folder cells and paths are joined directly with a bare name, as
    // in Folder() + "clip.avi".
    QString Folder() const { return dir_->path() + "/"; }

    // The start writes a note about the listed folder, so the sink is cleared here and later
    // checks see only the command's own messages.
    std::unique_ptr<TForm1> Window() {
        auto window = browsertest::StartedWindow(*program_);
        sink_->messages.clear();  // the start's note on the listed folder
        return window;
    }
    // Sets the window's own check boxes, which the window's rename command reads.
    static void CheckBoxes(TForm1* window, const Options& options) {
        for (QCheckBox* box : window->renameBoxes) box->setChecked(false);
        for (int bit : options) window->renameBoxes[bit]->setChecked(true);
    }
    // The rename command's loop over `files` with the `options` checked.
    static void RenameWith(FileListModel& list, const QList<int>& files, const Options& options,
                           browsertest::CommandRecorder& ui) {
        // The free function takes a plain array of 13 flags, filled the same way as for the layout
        // table.
        bool boxes[13];
        Check(boxes, options);
        // The recorder's seams collect every message in ui.messages instead of showing a box.
        RenameWithDetails(list, files, boxes, ui.seams());
    }
    static void Trim(FileListModel& list, const QList<int>& files, browsertest::CommandRecorder& ui) {
        TrimDetails(list, files, ui.seams());
    }

private slots:
    // Each case gets a fresh sink, program folder and temporary folder, so files and messages
    // never leak between cases.
    void init() {
        sink_ = std::make_unique<browsertest::RecordingSink>();
        program_ = std::make_unique<browsertest::ProgramFolder>();
        dir_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        // The program folder is released before the sink, and the temporary folder last.
        program_.reset();
        sink_.reset();
        dir_.reset();
    }

    void fields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("field");
        // A bracketed group is one field even with blanks inside it.
        QTest::newRow("bracketed blanks") << "[x y] z" << 0 << "[x y]";
        QTest::newRow("after the group") << "[x y] z" << 1 << "z";
        // Two blanks in a row give an empty field between them.
        QTest::newRow("two blanks") << "a  b" << 1 << "";
        // Asking past the last field gives "!", the marker that later appears in names.
        QTest::newRow("beyond the text") << "a b" << 2 << "!";
        // A trailing blank does not open a further field.
        QTest::newRow("blank at the end") << "a b " << 2 << "!";
        QTest::newRow("empty text") << "" << 0 << "";
        // Empty text has an empty field 0, but any later field is "!".
        QTest::newRow("empty text, field 1") << "" << 1 << "!";
    }
    void fields() {
        QFETCH(QString, text);
        QFETCH(int, k);
        QFETCH(QString, field);
        QCOMPARE(DetailField(text, k), field);
    }

    // The new name of every kind: the fields each option takes, their order,
    // the guards and the extension.  "" means nothing to do.
    void layouts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("renamed");
        // Twelve options; kPlayTime is not among them.
        const Options every{kVideoKind, kFourcc, kAudioMode, kSamplingRate, kAudioKind, kAspect, kAudioBitRate,
                            kVideoBitRate, kCodec, kFrameCount, kFrameRate, kFrameSize};
        // Fields come out in the kind's fixed order, whatever the order of the options list. 24Bit
        // has no option and is dropped, kAspect adds nothing for AVI, '/' becomes '.', and .AVI
        // becomes .avi.
        QTest::newRow("AVI, all video and the audio kind")
            << 7 << "clip.AVI" << kAviVideo << kMp3Audio
            << Options{kVideoKind, kFrameSize, kAspect, kFrameRate, kFrameCount, kVideoBitRate, kCodec, kFourcc, kAudioKind}
            << "clip[[RIFF(AVI1.0)] 640x480 29.970fps 1800f 1500.000kbps [XviD 1.3.7] [XVID.xvid] MPEG1-LayerIII].avi";
        // Audio text that begins with '*' contributes nothing, and the .divx extension is kept.
        QTest::newRow("AVI, audio marked *: own extension")
            << 7 << "clip.divx" << kAviVideo << "*no audio" << Options{kFrameSize, kAudioKind} << "clip[640x480].divx";
        // The video text has no frame-rate field, so DetailField's "!" goes into the name.
        QTest::newRow("AVI, a field the text lacks") << 7 << "c.avi" << "640x480" << "" << Options{kFrameRate}
                                                     << "c[!].avi";
        // .VOB becomes .mpg, the ':' in 16:9 becomes '.', and the sampling rate comes from the AC3
        // audio text.
        QTest::newRow("MPEG, VOB in capitals")
            << 6 << "DVD.VOB" << kPsVideo << kAc3Audio
            << Options{kVideoKind, kFrameSize, kAspect, kFrameRate, kVideoBitRate, kSamplingRate}
            << "DVD[[MPEG2] 720x480 16.9 29.97fps 9000kbps 48000Hz].mpg";
        QTest::newRow("MPEG, .m2p kept") << 6 << "a.m2p" << kPsVideo << kAc3Audio << Options{kFrameSize}
                                         << "a[720x480].m2p";
        // A kind text that contains TS gives .ts even for a file named .mpg.
        QTest::newRow("MPEG, TS in the kind") << 6 << "b.mpg" << "[MPEG2-TS] 720x480" << "" << Options{kFrameSize}
                                              << "b[720x480].ts";
        // OGM gives .ogm, and the fourcc comes after the codec, unlike the AVI order.
        QTest::newRow("OGM") << 8 << "x.ogg" << "[OGM] 640x480 24Bit 23.976fps 1000f [XviD] [XVID]"
                             << "Vorbis 48000Hz 2ch 128kbps"
                             << Options{kFourcc, kCodec, kFrameCount, kFrameRate, kAudioBitRate}
                             << "x[23.976fps 1000f [XviD] [XVID] 128kbps].ogm";
        QTest::newRow("ASF video") << 9 << "v.wmv" << "[ASF] [WMV2] 320x240 24Bit [WMV2] 25.000fps 300kbps" << ""
                                   << Options{kFourcc, kFrameSize} << "v[320x240 [WMV2]].wmv";
        // With empty video text, the video options add nothing; the audio kind and the sampling
        // rate come from the audio text.
        QTest::newRow("ASF without video") << 9 << "song.wma" << "" << "WMA2 44100Hz 2ch 128kbps"
                                           << Options{kVideoKind, kCodec, kAudioKind, kSamplingRate}
                                           << "song[WMA2 44100Hz].wma";
        // A bit rate marked (VBR) gives .rmvb.
        QTest::newRow("RealMedia VBR") << 11 << "r.rm" << "[RealMedia] RV40 640x480 24Bit 25fps 500kbps(VBR)"
                                       << "Cook 44100Hz 2ch Stereo 64kbps"
                                       << Options{kCodec, kFrameRate, kVideoBitRate, kAudioMode, kAudioBitRate}
                                       << "r[RV40 25fps 500kbps(VBR) Stereo 64kbps].rmvb";
        // A codec field of [MS-VFW] is left out. The AC3 text has no bit rate, so that option adds
        // nothing rather than "!".
        QTest::newRow("Matroska [MS-VFW]") << 10 << "m.avi" << "[Matroska] [MS-VFW] 640x480 24Bit 29.970fps [XVID]"
                                           << "AC3 48000Hz 6ch" << Options{kFourcc, kFrameSize, kSamplingRate, kAudioBitRate}
                                           << "m[640x480 [XVID] 48000Hz].mkv";
        QTest::newRow("Matroska codec") << 10 << "h.mkv" << "[Matroska] [V_MPEG4/ISO/AVC] 1920x1080 24Bit 23.976fps"
                                        << "" << Options{kCodec} << "h[[V_MPEG4.ISO.AVC]].mkv";
        // Video text that begins with '*' gives no video field, so only the audio fields remain.
        QTest::newRow("QuickTime, video marked *")
            << 13 << "q.mov" << "*[QuickTime] 320x240 [SVQ3] 24Bit 15.000fps 200kbps 150f" << "AAC 44100Hz 2ch LC 96kbps"
            << Options{kFrameSize, kAudioKind, kAudioBitRate} << "q[AAC 96kbps].mov";
        // For MP4 the capital extension is kept, unlike .AVI above.
        QTest::newRow("MP4") << 19 << "p.MP4" << "[MP4] 1280x720 [AVC] 24Bit 29.970fps 2000kbps 900f" << ""
                             << Options{kFrameCount, kCodec, kFrameSize} << "p[1280x720 [AVC] 900f].MP4";
        QTest::newRow("FLV without an audio bit rate")
            << 16 << "f.flv" << "[FLV] 320x240 [VP6] 400kbps 25fps" << "MP3 44100Hz 2ch Stereo"
            << Options{kVideoBitRate, kFrameRate, kAudioMode, kAudioBitRate} << "f[400kbps 25fps Stereo].flv";
        // The 192-byte transport stream gives .m2ts, and the play time's ':' becomes '.'.
        QTest::newRow("transport stream 192 with play time")
            << 18 << "t.ts" << "[MPEG2-TS(192)] [Video] [MPEG2] 1440x1080 16:9 29.97fps 15000kbps"
            << "[0x1100] AC3 48000Hz [5.1ch] 384kbps"
            << Options{kVideoKind, kAudioKind, kAudioMode, kSamplingRate, kAudioBitRate, kPlayTime}
            << "t[[MPEG2-TS(192)] AC3 [5.1ch] 48000Hz 384kbps 01.23.45.678].m2ts";
        QTest::newRow("transport stream 188") << 18 << "u.m2ts" << "[MPEG2-TS(188)] x [MPEG2]" << "" << Options{kCodec}
                                              << "u[[MPEG2]].ts";
        // For other kinds the audio-kind option takes the whole audio text, with '/' turned into
        // '.'.
        QTest::newRow("other kinds: the audio text")
            << 0 << "s.mp3" << "" << "MPEG1-LayerIII 44100Hz [VBR Joint/Stereo] 75kbps" << Options{kAudioKind}
            << "s[MPEG1-LayerIII 44100Hz [VBR Joint.Stereo] 75kbps].mp3";
        // Marked audio with every option checked still gives no new name.
        QTest::newRow("other kinds, audio marked *") << 12 << "s.rm" << "" << "*AAC" << every << "";
        // For each kind, nothing checked means nothing to do.
        const int kinds[] = {7, 6, 8, 9, 11, 10, 13, 16, 18, 0};
        for (int kind : kinds)
            QTest::addRow("kind %d, nothing checked", kind)
                << kind << "n.avi" << kAviVideo << kMp3Audio << Options{} << "";
    }
    void layouts() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        QFETCH(Options, options);
        QFETCH(QString, renamed);
        bool boxes[13];
        Check(boxes, options);
        const FileEntry entry = Listed("/f/", name, kind, video, audio, "01:23:45.678");
        QCOMPARE(NameWithDetails(entry, boxes), renamed);
        // The tag with nothing checked is "[]", while NameWithDetails reports the same case as "".
        if (options.isEmpty()) QCOMPARE(DetailsTag(entry, boxes), QString("[]"));
    }

    void trims_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trimmed");
        // Only the last bracketed group before the extension is removed; "" means the name would
        // not change.
        QTest::newRow("one tag") << "clip[720x480 29.97fps].avi" << "clip.avi";
        QTest::newRow("the last of two") << "a[1][2].avi" << "a[1].avi";
        // Nested brackets count as one group, so the outer ']' closes the whole of "[a[b]c]".
        QTest::newRow("nested") << "x[a[b]c].avi" << "x.avi";
        QTest::newRow("no bracket") << "plain.avi" << "";
        QTest::newRow("no opening") << "odd].avi" << "";
        QTest::newRow("no closing") << "a[b.avi" << "";
        // A '[' that comes only after the last ']' forms no group.
        QTest::newRow("opening after the last closing") << "x]y[z.avi" << "";
    }
    void trims() {
        QFETCH(QString, name);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimmedName(name), trimmed);
    }

    // Renamed twice (two tags), trimmed once (the last tag goes), through the
    // context menu's and the main menu's commands; the entry follows.
    void renamedTwiceTrimmedOnce() {
        browsertest::WriteText(Folder() + "clip.avi", "clip");
        browsertest::WriteText(Folder() + "other.avi", "other");
        auto window = Window();
        window->model()->append(Listed(Folder(), "clip.avi", 7, kAviVideo, kMp3Audio));
        window->model()->append(Listed(Folder(), "other.avi", 7, kAviVideo, kMp3Audio));
        browsertest::SelectRow(window.get(), 0);
        CheckBoxes(window.get(), {kFrameSize, kPlayTime});
        window->RenameWithDetails(false);  // the selected file only
        QCOMPARE(window->model()->entry(0).name(), QString("clip[640x480 00.01.00.060].avi"));
        QCOMPARE(window->model()->entry(1).name(), QString("other.avi"));
        CheckBoxes(window.get(), {kFrameRate});
        // true applies the command to every listed file, and a second rename appends a new tag
        // after the old one.
        window->RenameWithDetails(true);
        QCOMPARE(window->model()->entry(0).name(), QString("clip[640x480 00.01.00.060][29.970fps].avi"));
        QCOMPARE(window->model()->entry(1).name(), QString("other[29.970fps].avi"));
        // The trim removes only the newest tag and the entry follows the renamed file.
        window->TrimDetails(false);
        QCOMPARE(window->model()->entry(0).name(), QString("clip[640x480 00.01.00.060].avi"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "clip[640x480 00.01.00.060].avi"), QByteArray("clip"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "other[29.970fps].avi"), QByteArray("other"));
        // Exactly two files remain, so each rename moved its file and left no copy behind.
        QCOMPARE(QDir(Folder()).entryList(QDir::Files).size(), 2);
        // Nothing checked: nothing is renamed and nothing is said.
        CheckBoxes(window.get(), {});
        // With no box checked, even the all-files command leaves names as they are and stays
        // silent.
        window->RenameWithDetails(true);
        QCOMPARE(window->model()->entry(1).name(), QString("other[29.970fps].avi"));
        QVERIFY(sink_->messages.isEmpty());
    }

    // A rename onto an existing name fails: both files stay whole, the entry
    // keeps its name, and the failure is said per file.
    void aClashLeavesBothFiles() {
        // The target names exist on disk beforehand, so both the rename and the trim meet a clash.
        browsertest::WriteText(Folder() + "clip.avi", "mine");
        browsertest::WriteText(Folder() + "clip[640x480].avi", "theirs");
        browsertest::WriteText(Folder() + "b[x].avi", "tagged");
        browsertest::WriteText(Folder() + "b.avi", "plain");
        FileListModel list;
        list.append(Listed(Folder(), "clip.avi", 7, kAviVideo, kMp3Audio));
        list.append(Listed(Folder(), "b[x].avi", 7, kAviVideo, kMp3Audio));
        browsertest::CommandRecorder ui;
        RenameWith(list, {0}, {kFrameSize}, ui);
        // clip.avi carries no tag, so its trim does nothing and says nothing; only b[x].avi
        // clashes.
        Trim(list, {0, 1}, ui);
        // Each failure message gives the entry's name and the command, then a CRLF and the
        // system's reason.
        QCOMPARE(ui.messages, (QStringList{"clip.aviのリネームに失敗しました\r\nFile exists",
                                           "b[x].aviのトリムに失敗しました\r\nFile exists"}));
        QCOMPARE(list.entry(0).name(), QString("clip.avi"));
        QCOMPARE(list.entry(1).name(), QString("b[x].avi"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "clip.avi"), QByteArray("mine"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "clip[640x480].avi"), QByteArray("theirs"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "b[x].avi"), QByteArray("tagged"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "b.avi"), QByteArray("plain"));
    }

    // A trim that would leave only the extension would hide the file (a
    // name that begins with a dot): the file keeps its name, and nothing
    // is said.
    void aTrimNeverHidesAFile() {
        // Trimming "[tagged].mkv" would leave ".mkv", a name that begins with a dot.
        browsertest::WriteText(Folder() + "[tagged].mkv", "mine");
        browsertest::WriteText(Folder() + "[a][b].mkv", "two");
        FileListModel list;
        list.append(Listed(Folder(), "[tagged].mkv", 10, "", ""));
        list.append(Listed(Folder(), "[a][b].mkv", 10, "", ""));
        browsertest::CommandRecorder ui;
        Trim(list, {0, 1}, ui);
        QCOMPARE(list.entry(0).name(), QString("[tagged].mkv"));
        // A name with two tags can still be trimmed: only the second tag goes.
        QCOMPARE(list.entry(1).name(), QString("[a].mkv"));
        // QDir::Hidden is included, so a ".mkv" file would have shown up had the trim gone ahead.
        QCOMPARE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), (QStringList{"[a].mkv", "[tagged].mkv"}));
        QVERIFY(ui.messages.isEmpty());
    }

    // A refused rename or trim says why on a second line: a name longer than
    // the file system takes, a file gone since it was listed, a folder the
    // user may not write (root writes anywhere: that case runs as an
    // ordinary user).
    void failuresSayWhy_data() {
        QTest::addColumn<QString>("why");
        QTest::newRow("name too long") << "File name too long";
        QTest::newRow("file gone") << "No such file or directory";
        QTest::newRow("read-only folder") << "Permission denied";
    }
    void failuresSayWhy() {
        QFETCH(QString, why);
        // The read-only case cannot fail for root, so it is skipped there.
        const bool read_only = why == "Permission denied";
        if (read_only && ::geteuid() == 0) QSKIP("root may rename in any folder");
        browsertest::WriteText(Folder() + "clip[x].avi", "clip");
        FileListModel list;
        // A 300-character audio text pushes the new name past the file system's limit.
        const QString audio = why == "File name too long" ? QString(300, 'a') : QString("a");
        list.append(Listed(Folder(), "clip[x].avi", 0, "", audio));
        // The file is removed after it is listed, so both commands work on an entry whose file is
        // gone.
        if (why == "No such file or directory") QFile::remove(Folder() + "clip[x].avi");
        browsertest::CommandRecorder ui;
        // Owner read and execute without write lets names be read in the folder but not changed.
        if (read_only) QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::ExeOwner);
        RenameWith(list, {0}, {kAudioKind}, ui);
        Trim(list, {0}, ui);
        // Write permission is restored so the temporary folder can be removed afterwards.
        if (read_only) QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QStringList expected{"clip[x].aviのリネームに失敗しました\r\n" + why, "clip[x].aviのトリムに失敗しました\r\n" + why};
        if (why == "File name too long") {  // the trim shortens the name: it is done
            QCOMPARE(ui.messages, expected.mid(0, 1));
            // Only the rename failed; the trim of "clip[x].avi" gave "clip.avi".
            QCOMPARE(list.entry(0).name(), QString("clip.avi"));
        } else {
            QCOMPARE(ui.messages, expected);
            QCOMPARE(list.entry(0).name(), QString("clip[x].avi"));
        }
    }

    // The extension fix renames every file with a notice to the extension
    // the notice names and empties the notice; a clash is passed over
    // silently; a hidden file keeps its name (no rename gives a name that
    // begins with a dot), and that is said.
    void extensionFix() {
        browsertest::WriteText(Folder() + "sound.wmv", "asf");
        browsertest::WriteText(Folder() + "c.mpg", "c");
        browsertest::WriteText(Folder() + "c.avi", "taken");
        browsertest::WriteText(Folder() + "d.avi", "d");
        browsertest::WriteText(Folder() + ".hidden.mp4", "mkv");
        FileListModel list;
        // Each entry gets the given notice in the notice row's name cell; an empty notice means
        // nothing to fix.
        auto flagged = [&](const QString& name, const QString& notice) {
            FileEntry e = Listed(Folder(), name, 7, kAviVideo, "");
            e.cells[kNoticeRow][kNameColumn] = notice;
            list.append(e);
        };
        flagged("sound.wmv", "[EXT .wmv->.wma]");
        // c.avi already exists, so this file keeps its name and notice, and no message is given.
        flagged("c.mpg", "[EXT .mpg->.avi]");
        flagged("d.avi", "");
        flagged(".hidden.mp4", "[EXT .mp4->.mkv]");
        browsertest::CommandRecorder ui;
        // The fix walks the whole list; it takes no selection.
        FixExtensions(list, ui.seams());
        QStringList names, notices;
        for (const FileEntry& e : list.entries()) {
            names << e.name();
            notices << e.cells[kNoticeRow][kNameColumn];
        }
        // Only sound.wmv was renamed; d.avi had no notice and the hidden file was refused.
        QCOMPARE(names, (QStringList{"sound.wma", "c.mpg", "d.avi", ".hidden.mp4"}));
        QCOMPARE(notices, (QStringList{"", "[EXT .mpg->.avi]", "", "[EXT .mp4->.mkv]"}));
        QCOMPARE(browsertest::ReadBytes(Folder() + "c.avi"), QByteArray("taken"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "sound.wma"), QByteArray("asf"));
        QCOMPARE(browsertest::ReadBytes(Folder() + ".hidden.mp4"), QByteArray("mkv"));
        // The refusal for a hidden name is the only message, and it has its own reason line.
        QCOMPARE(ui.messages, QStringList{".hidden.mp4の拡張子修正に失敗しました\r\n名前がドットで始まる隠しファイルです"});
    }

    // Through the window: the analysis of dropped files gives the notices
    // (an AVI file named .mpg, Matroska named .mp4 and hidden), and the
    // menu's extension fix renames the one and says why it left the other.
    void extensionFixThroughTheWindow() {
        QFile::copy(browsertest::SamplesFolder() + "avi_msmpeg4_mp3.avi", Folder() + "movie.mpg");
        QFile::copy(browsertest::SamplesFolder() + "mkv_h264_ac3_mkvmerge.mkv", Folder() + ".hidden.mp4");
        auto window = Window();
        // DropPaths takes encoded byte paths, the same form a drop delivers.
        window->DropPaths({QFile::encodeName(Folder() + "movie.mpg"), QFile::encodeName(Folder() + ".hidden.mp4")});
        QCOMPARE(window->model()->entry(0).cells[kNoticeRow][kNameColumn], QString("[EXT .mpg->.avi]"));
        QCOMPARE(window->model()->entry(1).cells[kNoticeRow][kNameColumn], QString("[EXT .mp4->.mkv]"));
        // The menu action is found by its visible text, so the fix runs through the window's menu
        // command.
        browsertest::Action(window.get(), "拡張子修正(&E)")->trigger();
        QCOMPARE(window->model()->entry(0).name(), QString("movie.avi"));
        QCOMPARE(window->model()->entry(0).cells[kNoticeRow][kNameColumn], QString());
        QCOMPARE(window->model()->entry(1).name(), QString(".hidden.mp4"));
        QCOMPARE(sink_->messages, QStringList{".hidden.mp4の拡張子修正に失敗しました\r\n名前がドットで始まる隠しファイルです"});
        // Only the two expected files remain, the renamed one and the hidden one left as it was.
        QCOMPARE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), (QStringList{".hidden.mp4", "movie.avi"}));
    }
};

QTEST_MAIN(RenameTest)
#include "rename_test.moc"
