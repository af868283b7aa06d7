// SPDX-License-Identifier: MIT
// TForm1, the folder browser's main window: option controls, the file list,
// folder scan, drops, batch analysis, start-up and shutdown, and the menu
// items and buttons of the commands whose logic and loops live in the
// widget-free files beside it (exports, renaming, players, copying, moving,
// deleting, search).
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "analysis.h"
#include "binding.h"
#include "filelist.h"
#include "loop_guard.h"
#include "settings_file.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTabWidget;

namespace kelvara {

class FieldsWindow;

class FileListModel;
class StreamTextModel;
struct CommandSeams;
struct LoopProgress;
class TForm2;
class TForm3;
class TForm4;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `program_folder` holds libkvx.so and kvx-codec.ini; the settings file
    // lives there or in the user's configuration folder.
    explicit TForm1(const QString& program_folder, QWidget* parent = nullptr);
    ~TForm1() override;

    // Steps after the window's creation: binding and checking the library,
    // the codec table, the settings file.  False when the program must end
    // (the message was shown; the settings file is left).  The arguments,
    // paths as the file system names them, are taken once the event loop
    // runs, after the window has shown.
    // Every command below that changes the list does nothing while a scan,
    // a batch analysis or a drop runs (busy()).
    bool Start(const QList<QByteArray>& arguments);
    bool started() const { return started_; }

    // Commands, also driven by tests.
    void ListFolder();                          // "リスト更新" / "更新"
    void DropPaths(const QList<QByteArray>& paths);  // files and folders dropped on the window
    void AnalyzeAll();                          // "全ファイル解析(&A)"
    void AnalyzeSelected();                     // "詳細再取得"
    void ClearList();                           // "クリア" / "リストのクリア"
    void SortByColumn(int column);
    void UpdateTotals();

    void CopyReport();                          // "詳細クリップボードコピー"
    void ShowFields();                          // "詳細項目の表示": the fields window of the selected file
    void ExportCsv();                           // "CSV"
    void ExportPlaylist();                      // "プレイリスト"
    void RenameWithDetails(bool every_file);    // "詳細付きリネーム" / "実行"
    void TrimDetails(bool every_file);          // "詳細トリム([...]カット)"
    void FixExtensions();                       // "拡張子修正(&E)"
    void PlayWithSystemPlayer();                // "再生(mplayer2)"
    void OpenWithAssociatedApp();               // "再生（関連付けされたアプリ)"
    void PlayWithPlayer(int player);            // "プレイヤー1" ... "プレイヤー3" (0-2)
    void OpenFolderWithPlayer();                // "再生（選択ファイルがあるフォルダを開く)"
    void RevealSelectedFile();                  // "ファイルのあるフォルダを開く"
    void CopySelectedFiles();                   // "ファイルのコピー"
    void MoveSelectedFiles();                   // "ファイルの移動"
    void DeleteSelectedFiles();                 // "ファイルの削除(ゴミ箱)"
    void ChooseListedFolder();                  // Button8 "参照"
    void ChoosePlayer(int player);              // Button2, Button6, Button7 "参照" (0-2)
    void SearchList();                          // Button3 "部分一致検索", Enter in Edit1
    void ShowAbout();                           // "バージョン情報(&V)"
    // The diagnostic mode: the stream list shows and the CSV export writes
    // the "MP3(Lacing)" column.  Toggled by Ctrl+Shift+Alt+Scroll Lock when
    // the marker file "kvx" is in the program's folder.
    bool diagnosticMode() const { return diagnostic_; }

    QString settingsPath() const { return settings_path_; }
    FileListModel* model() const { return model_; }
    TForm3* analysisWindow() const { return form3_; }
    TForm4* searchWindow() const { return form4_; }
    TForm2* aboutBox() const { return form2_; }
    FieldsWindow* fieldsWindow() const { return fields_window_; }
    bool busy() const { return guard_.busy(); }

    // Controls named as in the window's design.
    QLabel* dir = nullptr;
    QCheckBox* CheckBox1 = nullptr;    // サブフォルダも検索する
    QPushButton* Button1 = nullptr;    // リスト更新
    QPushButton* Button8 = nullptr;    // 参照
    QLabel* Label10 = nullptr;         // file count
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QCheckBox* renameBoxes[13] = {};   // by "[rename]" bit
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* delayItems[2] = {};
    QCheckBox* CheckBox15 = nullptr;
    QCheckBox* CheckBox16 = nullptr;
    QLabel* Label7 = nullptr;
    QSpinBox* UpDown1 = nullptr;       // its edit is Edit5
    QSpinBox* UpDown2 = nullptr;       // its edit is Edit6
    QCheckBox* csvBoxes[10] = {};      // by "[csvselect]" bit: 9 CheckBox18 ... 0 CheckBox27
    QCheckBox* CheckBox28 = nullptr;
    QCheckBox* wvpackmeta = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox17 = nullptr;   // 中断用: the interrupt flag
    QPlainTextEdit* Memo2 = nullptr;
    QTableView* ListView1 = nullptr;
    QTableView* ListView2 = nullptr;
    QLabel* statusPanels[3] = {};
    QMenu* PopupMenu1 = nullptr;
    QAction* playerActions[3] = {};
    QPushButton* playerButtons[3] = {};  // Button2, Button6, Button7

signals:
    // One more file listed by a scan, reached by a batch analysis, or taken
    // from a drop or the command line.
    void fileProcessed(int count);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's parts, each built by what it holds.
    void BuildWindow();
    QLayout* BuildLists(QWidget* central);
    QTableView* BuildStreamList(QWidget* central);
    void BuildStatusBar();
    QWidget* BuildTopPanel();
    QWidget* BuildFolderGroup(QWidget* panel);
    QWidget* BuildSearchTab();
    QWidget* BuildPlayersTab();
    QWidget* BuildRenameTab();
    QWidget* BuildDelayTab();
    QWidget* BuildReadingTab();
    QWidget* BuildCsvTab();
    QWidget* BuildOptionsTab();
    void BuildMenus();
    void BuildMainMenu();
    void BuildPopupMenu();
    // The first five main-menu items, "リスト更新" and the column headers.
    void LockControls(bool locked);
    // The window's size is stored and restored as that of its client area
    // below the menu bar (947 x 440 by default), as the window was designed.
    int MenuHeight(int width) const;
    void ResizeClient(int width, int height);
    void RefreshDelayExample();
    QLineEdit* PlayerEdit(int player) const;  // Edit2, Edit3, Edit4 (0-2)
    void ShowCount();
    bool Interrupted() const;
    bool StopRequested() const;  // the interrupt flag, or a close waiting for the loop
    void SetInterrupted(bool on);

    void ScanFolder(const QByteArray& folder);
    void BatchAnalysis(bool every_file);
    // A file that does not exist is said when `report_missing`, else passed
    // over; false for it, true when the file's rows hold what was found.
    bool AnalyzeFile(int file, bool report_missing = true);
    // Scrolls the list to the rows of `file` (when it is not -1) and resets
    // it to -1.  The loops call it before they hand control back and when
    // they end, so that the list shows the last file analysed whenever it
    // is painted, without scrolling for every file.
    void FollowFile(int& file);
    // Lists each path as a file and analyses it at once, with the progress
    // window; the stop button leaves the rest untaken.
    void AnalyzeDroppedFiles(const QList<QByteArray>& paths);
    void HandleCommandLine(const QList<QByteArray>& arguments);

    // Files whose file row is selected, in list order.
    QList<int> SelectedFiles() const;
    // The first of them, or -1 after saying that none is selected.
    int SelectedFile();
    // Every listed file, or the selected ones.
    QList<int> FilesFor(bool every_file) const;
    // Asks where to save the list's `document` (nothing when the list is
    // empty), proposing a name with `extension`, and writes it there.
    void ExportList(const QString& extension, const QString& filter, const std::function<QByteArray()>& document);
    // Player 1-3 (0-2) with the selected file, or with its folder.
    void StartPlayer(int player, bool with_folder);
    void TransferSelectedFiles(bool move);
    // The commands over listed files ask and tell through the window's
    // message boxes; their progress is not shown.
    CommandSeams Seams();
    // Runs a loop over listed files with the loop guard held: it hands
    // control back every 40 ms, shows its progress in TForm3 under `title`
    // once it has run that long, and stops at the stop button or a close.
    void RunFileLoop(const QString& title, const std::function<void(const CommandSeams&)>& loop);
    void ShowFileProgress(const QString& title, const LoopProgress& at, qint64 running_ms);
    // Ctrl+Shift+Alt+Scroll Lock and Ctrl+A, when the marker file exists.
    bool HandleKey(QKeyEvent* event);
    // Shows or hides the stream list beside the file list (diagnostic mode).
    void ShowStreamList(bool shown);

    kvx::desktop::ReadOptions CurrentReadOptions() const;
    OptionState CurrentOptions() const;
    void ApplyOptions(const OptionState& state, const ReadOutcome& outcome);
    void Shutdown();

    QString program_folder_;
    QString settings_path_;
    kvx::desktop::Binding binding_;
    bool started_ = false;
    bool shut_down_ = false;
    bool keep_backup_ = false;   // the settings file was not read to its end
    OptionState stored_;         // what the settings file held at start
    LoopGuard guard_;            // the list stays still while a loop runs over it
    int file_count_ = 0;         // files reached by the running scan or batch

    FileListModel* model_ = nullptr;
    StreamTextModel* streams_ = nullptr;
    TForm2* form2_ = nullptr;
    FieldsWindow* fields_window_ = nullptr;  // made at its first use
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
    QList<QAction*> lockable_;   // the first five main-menu items
    bool diagnostic_ = false;
    QWidget* panel_ = nullptr;
};

}  // namespace kelvara
