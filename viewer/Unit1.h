// SPDX-License-Identifier: MIT
// TForm1, the viewer's window: the report area, the options of the bottom
// panel, start-up, drops, the report runs and the copy menu.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>

#include "binding.h"
#include "report.h"
#include "settings.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace veru {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `program_folder` holds libkvx.so and kvx-codec.ini; the settings files
    // live there or in the user's configuration folder.
    explicit TForm1(const QString& program_folder, QWidget* parent = nullptr);
    ~TForm1() override;

    // The steps after the window's creation: the library's checks, both
    // settings files, and the report of the files given.  False when the
    // program must end (the message was shown).
    bool Start(const QList<QByteArray>& arguments);
    bool started() const { return started_; }
    // Whether a report run ended the program (the window is closed).
    bool ended() const { return ended_; }

    // What a drop does: the paths become the file list and are reported.
    void ShowReports(const QList<QByteArray>& paths);
    // "コピー(&C)": the whole report on the clipboard.
    void CopyReport();

    const QList<QByteArray>& files() const { return files_; }
    const ReadSizes& readSizes() const { return read_sizes_; }
    QString settingsPath() const { return settings_path_; }
    RunOptions CurrentOptions() const;

    // Controls named as in the window's design.
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Panel1 = nullptr;
    QGroupBox* mpeg2Group = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // DELAY xxms
    QRadioButton* RadioButton2 = nullptr;  // DELAY xx.xxms
    QCheckBox* CheckBox1 = nullptr;        // PTS
    QCheckBox* CheckBox2 = nullptr;        // Sample
    QGroupBox* optionGroup = nullptr;
    QCheckBox* metaseek = nullptr;         // WavPack Metaシーク
    QCheckBox* CheckBox4 = nullptr;        // FLVで再生時間算出を強制する
    QCheckBox* CheckBox3 = nullptr;        // 詳細情報のテキスト選択を可能にする
    QCheckBox* ext_check = nullptr;        // 拡張子修正を有効にする
    QLabel* Label3 = nullptr;              // EXEPath=
    QLabel* Label2 = nullptr;              // SetPath=
    QLabel* statusPanel = nullptr;         // panel 0 of StatusBar1
    QAction* copyAction = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    QWidget* BuildPanel();
    // Loads the library and makes the checks of a start (`at_start`) or of a
    // report run; false when the program must end (message shown, library
    // unloaded).
    bool BindChecked(kvx::desktop::Binding& binding, bool at_start);
    void ReadOwnSettings();
    void RunReports();
    // Ends the program from a report run: the settings are written.
    void End();
    void Shutdown();

    QString program_folder_;
    QString settings_path_;
    ReadSizes read_sizes_;
    QList<QByteArray> files_;
    bool started_ = false;
    bool ended_ = false;
    bool shut_down_ = false;
};

}  // namespace veru
