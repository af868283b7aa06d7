// SPDX-License-Identifier: MIT
// The folder browser's main window: its layout, start-up and shutdown, the
// folder scan, drops and batch analysis, and the commands' buttons and menus,
// which hand the commands to their widget-free logic.
#include "Unit1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "Unit2.h"
#include "Unit3.h"
#include "analyze.h"
#include "command_seams.h"
#include "csv_export.h"
#include "dialogs.h"
#include "event_pacer.h"
#include "export_file.h"
#include "extension_fix.h"
#include "extensions.h"
#include "fields_window.h"
#include "filelist_model.h"
#include "fonts.h"
#include "list_search.h"
#include "listing.h"
#include "messages.h"
#include "platform.h"
#include "players.h"
#include "playlist.h"
#include "program_start.h"
#include "qtext.h"
#include "rename_files.h"
#include "report_copy.h"
#include "transfer_files.h"
#include "trash_files.h"

using kvx::desktop::ShowMessage;
using kvx::desktop::WithSlash;

namespace kelvara {
namespace {

// Tight margins and spacing, so that every tab page fits the 121-pixel top
// panel below the tab bar.
void Compact(QLayout* layout) {
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) grid->setHorizontalSpacing(6);
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, bool checked = false) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// The "[rename]" boxes, by bit: name, caption, and the group they stand in
// (0 video, 1 audio, 2 other).
struct RenameBox {
    const char* name;
    const char* caption;
    int group;
};
constexpr RenameBox kRenameBoxes[13] = {
    {"cbox_v_category", "ビデオ種類", 0},     {"cbox_v_fourcc", "FOURCC", 0},
    {"cbox_playtime", "再生時間", 2},         {"cbox_a_mode", "モード", 1},
    {"cbox_a_samplingrate", "サンプリングレート", 1}, {"cbox_a_category", "種類", 1},
    {"cbox_aspect", "アスペクト", 0},         {"cbox_a_bitrate", "ビットレート(A)", 1},
    {"cbox_v_bitrate", "ビットレート(V)", 0}, {"cbox_v_codec", "コーデック", 0},
    {"cbox_framecount", "フレーム数", 0},     {"cbox_framerate", "フレームレート", 0},
    {"cbox_framesize", "フレームサイズ", 0},
};

// The "[csvselect]" boxes, by bit.
constexpr const char* kCsvNames[10] = {"CheckBox27", "CheckBox26", "CheckBox25", "CheckBox24", "CheckBox23",
                                       "CheckBox22", "CheckBox21", "CheckBox20", "CheckBox19", "CheckBox18"};
constexpr const char* kCsvCaptions[10] = {"その他の情報2", "その他の情報1", "編集ソフト", "サブフォルダ",
                                          "再生時間",      "更新日時",      "ファイルサイズ", "オーディオ",
                                          "ビデオ",        "ファイル名"};

}  // namespace

TForm1::TForm1(const QString& program_folder, QWidget* parent)
    : QMainWindow(parent), program_folder_(WithSlash(program_folder)) {
    setObjectName("Form1");
    setWindowTitle("Kelvara");
    setFont(kvx::desktop::ProgramFont(12));
    BuildWindow();
    form2_ = new TForm2(program_folder_, this);
    form3_ = new TForm3(this);
    form4_ = new TForm4(this);
    // File names and folders in a font that draws a backslash as one.
    for (QWidget* shows_paths : std::initializer_list<QWidget*>{ListView1, ListView2, dir, form3_->Label2,
                                                                  form3_->Label3, form4_->Label11})
        shows_paths->setFont(kvx::desktop::PathFont(12));
    // The stop buttons only stop: the loop gives the controls back when it
    // has ended.
    connect(form4_, &ProgressWindow::stopClicked, this, [this] {
        // Sets the hidden interrupt box that StopRequested reads, then handles pending events
        // straight away before the slot returns.
        SetInterrupted(true);
        QCoreApplication::processEvents();
    });
    // form3_ is the window shown by BatchAnalysis, AnalyzeDroppedFiles and RunFileLoop; its stop
    // button only sets the same flag.
    connect(form3_, &ProgressWindow::stopClicked, this, [this] { SetInterrupted(true); });
    // For scripted runs (the benchmark), KELVARA_QUIT_AFTER_BATCH closes the
    // window once the first scan, batch or drop has ended.
    const bool quit_after_batch = qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_BATCH");
    // The guard reports lock changes through this callback. LockControls disables lockable_,
    // Button1 and header clicks, and the optional quit is queued with a zero-delay timer, so close
    // runs only after control is back in the event loop.
    guard_.lockChanged = [this, quit_after_batch](bool locked) {
        LockControls(locked);
        if (!locked && quit_after_batch) QTimer::singleShot(0, this, &QWidget::close);
    };
    // After a close was refused during a loop (see closeEvent), the guard calls this. The
    // zero-delay timer lets the current call stack unwind before closeEvent runs again and is
    // accepted.
    guard_.closeDue = [this] { QTimer::singleShot(0, this, &QWidget::close); };
    setAcceptDrops(true);
    // The window sees every key before the focused control.
    qApp->installEventFilter(this);
    const OptionState defaults;
    // Uses the default client size from a default OptionState; Start later replaces it with the
    // stored size, and ResizeClient adds the menu bar's height on top.
    ResizeClient(defaults.window_width, defaults.window_height);
}

// Shutdown returns at once if Start never succeeded or closeEvent already ran it, so settings are
// written at most once. The library is unbound only afterwards because Shutdown still calls into
// it.
TForm1::~TForm1() {
    Shutdown();
    kvx::desktop::Unbind(binding_);
}

// ---- layout ---------------------------------------------------------------

void TForm1::BuildWindow() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel gets no stretch, while the lists take all extra height through stretch factor 1.
    panel_ = BuildTopPanel();
    layout->addWidget(panel_);
    layout->addLayout(BuildLists(central), 1);
    setCentralWidget(central);
    BuildStatusBar();
    BuildMenus();
}

QLayout* TForm1::BuildLists(QWidget* central) {
    auto* lists = new QHBoxLayout;
    // Each file takes three consecutive model rows, which is why row indexes elsewhere are
    // computed as file * 3 plus a row offset.
    model_ = new FileListModel(this);
    ListView1 = new QTableView(central);
    ListView1->setObjectName("ListView1");
    ListView1->setModel(model_);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(true);
    ListView1->setWordWrap(false);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(18);
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->horizontalHeader()->setHighlightSections(false);
    // Only the first four columns get a starting width; CurrentOptions and ApplyOptions store and
    // restore the same four.
    for (int c = 0; c < 4; ++c) ListView1->setColumnWidth(c, kColumnWidths[c]);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Header clicks sort; LockControls switches clicking off during loops, and SortByColumn also
    // checks the guard itself.
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::SortByColumn);
    // The context menu is refused while any loop holds the guard, so none of its commands can be
    // started from it in the middle of another.
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!guard_.busy()) PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at));
    });
    lists->addWidget(ListView1, 1);
    lists->addWidget(BuildStreamList(central));
    return lists;
}

QTableView* TForm1::BuildStreamList(QWidget* central) {
    streams_ = new StreamTextModel(model_);
    ListView2 = new QTableView(central);
    ListView2->setObjectName("ListView2");
    ListView2->setModel(streams_);
    ListView2->verticalHeader()->hide();
    ListView2->hide();  // shown only in the diagnostic mode
    // The stream list's rows stand beside the file list's: the same row
    // height, the same header height, and it scrolls with the file list
    // (whose scroll bar serves both).
    ListView2->setWordWrap(false);
    ListView2->verticalHeader()->setDefaultSectionSize(ListView1->verticalHeader()->defaultSectionSize());
    ListView2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The two connections form a loop, but a scroll bar emits valueChanged only when its value
    // actually changes, so the second setValue ends the exchange instead of bouncing.
    connect(ListView1->verticalScrollBar(), &QScrollBar::valueChanged, ListView2->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(ListView2->verticalScrollBar(), &QScrollBar::valueChanged, ListView1->verticalScrollBar(),
            &QScrollBar::setValue);
    return ListView2;
}

void TForm1::BuildStatusBar() {
    for (int i = 0; i < 3; ++i) {
        statusPanels[i] = new QLabel(this);
        // Two 200-pixel panels for the play-time and size totals, and a third 50-pixel panel.
        statusPanels[i]->setFixedWidth(i < 2 ? 200 : 50);
        statusBar()->addWidget(statusPanels[i]);
    }
    statusBar()->setObjectName("StatusBar1");
    // Empty-list texts from EmptyTotals, the same ones ClearList writes back.
    const Totals empty = EmptyTotals();
    statusPanels[0]->setText(empty.playtime);
    statusPanels[1]->setText(empty.size);
}

QWidget* TForm1::BuildTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setFixedHeight(121);
    // The filter lets eventFilter turn a left-button press on the panel into a window move.
    panel->installEventFilter(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(BuildFolderGroup(panel));

    // Tab index 0, the search tab, is made current by Start.
    PageControl1 = new QTabWidget(panel);
    PageControl1->setObjectName("PageControl1");
    // All seven tabs stay in view: the window is never narrower than they are.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    PageControl1->addTab(BuildSearchTab(), QStringLiteral("検索"));
    PageControl1->addTab(BuildPlayersTab(), QStringLiteral("プレイヤー設定"));
    PageControl1->addTab(BuildRenameTab(), QStringLiteral("リネーム設定"));
    PageControl1->addTab(BuildDelayTab(), QStringLiteral("音ズレ(delay)表記"));
    PageControl1->addTab(BuildReadingTab(), QStringLiteral("ファイル読み込み"));
    PageControl1->addTab(BuildCsvTab(), QStringLiteral("CSV項目"));
    PageControl1->addTab(BuildOptionsTab(), QStringLiteral("オプション"));
    row->addWidget(PageControl1, 1);

    // Invisible helpers: the interrupt flag and the export buffer.
    CheckBox17 = NewCheckBox(panel, "CheckBox17", QStringLiteral("中断用"));
    // CheckBox17 carries the interrupt flag: SetInterrupted sets it and Interrupted reads it.
    // ListFolder, BatchAnalysis, DropPaths, AnalyzeDroppedFiles and RunFileLoop clear it when they
    // end, so the next loop starts unstopped.
    CheckBox17->hide();
    Memo2 = new QPlainTextEdit(panel);
    Memo2->setObjectName("Memo2");
    Memo2->hide();
    return panel;
}

QWidget* TForm1::BuildFolderGroup(QWidget* panel) {
    auto* folder_group = new QGroupBox(QStringLiteral("リスト表示するフォルダ"), panel);
    auto* folder_layout = new QGridLayout(folder_group);
    dir = new QLabel(folder_group);
    dir->setObjectName("dir");
    // Auto-fill with a white Window colour gives the label a field-like background.
    dir->setAutoFillBackground(true);
    QPalette white = dir->palette();
    white.setColor(QPalette::Window, Qt::white);
    dir->setPalette(white);
    dir->setToolTip(QStringLiteral("動画ファイルを検索するフォルダを指定します"));
    dir->setMinimumWidth(220);
    dir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);  // a long folder never widens the window
    // Sub-folder search starts on; ScanFolder passes this box's state to WalkFolder on every scan.
    CheckBox1 = NewCheckBox(folder_group, "CheckBox1", QStringLiteral("サブフォルダも検索する"), true);
    Button1 = new QPushButton(QStringLiteral("リスト更新"), folder_group);
    Button1->setObjectName("Button1");
    Button1->setToolTip(QStringLiteral("動画ファイルを検索します。"));
    // Button1 and the list menu's update item both run ListFolder; LockControls disables Button1
    // during loops.
    connect(Button1, &QPushButton::clicked, this, &TForm1::ListFolder);
    Button8 = new QPushButton(QStringLiteral("参照"), folder_group);
    Button8->setObjectName("Button8");
    connect(Button8, &QPushButton::clicked, this, &TForm1::ChooseListedFolder);
    auto* count_group = new QGroupBox(QStringLiteral("全ファイル数"), folder_group);
    auto* count_layout = new QVBoxLayout(count_group);
    // Five zeros match the %05d form ShowCount writes, so the label shows the same five-digit form
    // before the first count.
    Label10 = new QLabel("00000", count_group);
    Label10->setObjectName("Label10");
    count_layout->addWidget(Label10);
    // The folder on top; below it the sub-folder box over the two buttons,
    // with the count beside them: narrow enough that the option tabs beside
    // the group show every tab at the window's default width.
    Compact(folder_layout);
    Compact(count_layout);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button8);
    buttons->addStretch();
    folder_layout->addWidget(dir, 0, 0, 1, 2);
    folder_layout->addWidget(CheckBox1, 1, 0);
    folder_layout->addLayout(buttons, 2, 0);
    // The count box spans rows 1 and 2 of column 1, beside the sub-folder box and the buttons,
    // while dir spans both columns of row 0.
    folder_layout->addWidget(count_group, 1, 1, 2, 1);
    return folder_group;
}

QWidget* TForm1::BuildSearchTab() {
    auto* search = new QWidget;
    auto* search_layout = new QHBoxLayout(search);
    Compact(search_layout);
    Edit1 = new QLineEdit(search);
    Edit1->setObjectName("Edit1");
    Button3 = new QPushButton(QStringLiteral("部分一致検索"), search);
    Button3->setObjectName("Button3");
    connect(Button3, &QPushButton::clicked, this, &TForm1::SearchList);
    // Enter in the field runs the same search as the button.
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm1::SearchList);
    search_layout->addWidget(Edit1);
    search_layout->addWidget(Button3);
    return search;
}

QWidget* TForm1::BuildPlayersTab() {
    auto* players = new QWidget;
    auto* players_layout = new QGridLayout(players);
    Compact(players_layout);
    // Pointers to the member pointers let one loop create Edit2, Edit3 and Edit4 and store each in
    // its own field; PlayerEdit maps players 0, 1 and 2 back to them.
    QLineEdit** edits[3] = {&Edit2, &Edit3, &Edit4};
    const char* edit_names[3] = {"Edit2", "Edit3", "Edit4"};
    const char* button_names[3] = {"Button2", "Button6", "Button7"};
    for (int i = 0; i < 3; ++i) {
        players_layout->addWidget(new QLabel(QStringLiteral("プレイヤー") + QString::number(i + 1), players), i, 0);
        *edits[i] = new QLineEdit(players);
        (*edits[i])->setObjectName(edit_names[i]);
        players_layout->addWidget(*edits[i], i, 1);
        playerButtons[i] = new QPushButton(QStringLiteral("参照"), players);
        playerButtons[i]->setObjectName(button_names[i]);
        // Index i is captured by value, so each button opens the chooser for its own player.
        connect(playerButtons[i], &QPushButton::clicked, this, [this, i] { ChoosePlayer(i); });
        players_layout->addWidget(playerButtons[i], i, 2);
    }
    return players;
}

QWidget* TForm1::BuildRenameTab() {
    auto* rename = new QWidget;
    auto* rename_layout = new QGridLayout(rename);
    Compact(rename_layout);
    const QString group_captions[3] = {QStringLiteral("ビデオ情報"), QStringLiteral("オーディオ情報"),
                                       QStringLiteral("その他")};
    // Next free slot per group: video, audio and other, each counted from 0.
    int placed[3] = {0, 0, 0};
    for (int g = 0; g < 3; ++g) rename_layout->addWidget(new QLabel(group_captions[g], rename), 0, g * 3);
    // Walks bits from 12 down, so the last table entry of a group is placed first. Example: the
    // video group receives bits 12, 11, 10, 9, 8, 6, 1, 0 in that order, so cbox_framesize takes
    // slot 0 and cbox_v_category slot 7.
    for (int bit = 12; bit >= 0; --bit) {
        const RenameBox& box = kRenameBoxes[bit];
        renameBoxes[bit] = NewCheckBox(rename, box.name, QString::fromUtf8(box.caption));
        const int at = placed[box.group]++;
        // Slots fill three rows before moving one column right inside the group's three columns,
        // below the captions in row 0. Example: video slot 4 goes to row 1 + 4 % 3 = 2 and column
        // 0 + 4 / 3 = 1.
        rename_layout->addWidget(renameBoxes[bit], 1 + at % 3, box.group * 3 + at / 3);
    }
    return rename;
}

QWidget* TForm1::BuildDelayTab() {
    auto* delay = new QWidget;
    auto* delay_layout = new QGridLayout(delay);
    Compact(delay_layout);
    RadioGroup1 = new QGroupBox(QStringLiteral("ms表記"), delay);
    RadioGroup1->setObjectName("RadioGroup1");
    auto* radio_layout = new QVBoxLayout(RadioGroup1);
    Compact(radio_layout);
    // The button group makes the two radio buttons exclusive and gives them ids 0 and 1;
    // RefreshDelayExample reads the buttons directly instead of the id.
    auto* radio_group = new QButtonGroup(RadioGroup1);
    const QString items[2] = {QStringLiteral("DVD2AVI互換(-xxms)"), QStringLiteral("詳細表示(-xx.xxxms)")};
    for (int i = 0; i < 2; ++i) {
        delayItems[i] = new QRadioButton(items[i], RadioGroup1);
        radio_group->addButton(delayItems[i], i);
        radio_layout->addWidget(delayItems[i]);
    }
    // Starts on the first notation; ApplyOptions later checks the stored one.
    delayItems[0]->setChecked(true);
    CheckBox15 = NewCheckBox(delay, "CheckBox15", QStringLiteral("PTS値表記"));
    CheckBox15->setToolTip(QStringLiteral("音ズレ値の元になっている計算式"));
    CheckBox16 = NewCheckBox(delay, "CheckBox16", QStringLiteral("サンプル数"));
    CheckBox16->setToolTip(QStringLiteral("WAVE変換した時に音ズレ値をサンプル数に換算した値"));
    Label7 = new QLabel(delay);
    Label7->setObjectName("Label7");
    delay_layout->addWidget(RadioGroup1, 0, 0, 3, 1);
    delay_layout->addWidget(CheckBox15, 0, 1);
    delay_layout->addWidget(CheckBox16, 1, 1);
    delay_layout->addWidget(Label7, 2, 1);
    // Any change to the notation or to the two boxes redraws the example in Label7.
    connect(radio_group, &QButtonGroup::idClicked, this, &TForm1::RefreshDelayExample);
    connect(CheckBox15, &QCheckBox::clicked, this, &TForm1::RefreshDelayExample);
    connect(CheckBox16, &QCheckBox::clicked, this, &TForm1::RefreshDelayExample);
    return delay;
}

QWidget* TForm1::BuildReadingTab() {
    auto* reading = new QWidget;
    auto* reading_layout = new QGridLayout(reading);
    Compact(reading_layout);
    // Each spin box runs from low to 100 megabytes and starts at its low end. UpDown1 thus allows
    // 2 to 100 in steps of 1, and UpDown2 10 to 100 in steps of 2.
    auto spin = [&](const char* name, const char* edit_name, int low, int step) {
        auto* box = new QSpinBox(reading);
        box->setObjectName(name);
        box->setRange(low, 100);
        box->setSingleStep(step);
        box->setValue(low);
        // The inner line edit takes its own object name, so Edit5 and Edit6 name the text fields
        // while UpDown1 and UpDown2 name the boxes.
        box->findChild<QLineEdit*>()->setObjectName(edit_name);
        box->findChild<QLineEdit*>()->setReadOnly(true);  // changed only through the arrows
        return box;
    };
    UpDown1 = spin("UpDown1", "Edit5", 2, 1);
    UpDown2 = spin("UpDown2", "Edit6", 10, 2);
    reading_layout->addWidget(new QLabel(QStringLiteral("MPEGファイル読み込み最大サイズ"), reading), 0, 0);
    reading_layout->addWidget(UpDown1, 0, 1);
    reading_layout->addWidget(new QLabel("MB", reading), 0, 2);
    reading_layout->addWidget(new QLabel(QStringLiteral("WMVファイル読み込み最大サイズ"), reading), 1, 0);
    reading_layout->addWidget(UpDown2, 1, 1);
    reading_layout->addWidget(new QLabel("MB", reading), 1, 2);
    return reading;
}

QWidget* TForm1::BuildCsvTab() {
    auto* csv = new QWidget;
    auto* csv_layout = new QGridLayout(csv);
    Compact(csv_layout);
    // Counts only visible boxes, so grid places are packed without gaps left by the hidden ones.
    int shown = 0;
    // Example of the placing: bits 6 down to 0 take places 0 to 6, that is rows 0, 1, 2, 0, 1, 2,
    // 0 in columns 0, 0, 0, 1, 1, 1, 2; CheckBox28 then lands at place 7, row 1 of column 2.
    for (int bit = 9; bit >= 0; --bit) {
        csvBoxes[bit] = NewCheckBox(csv, kCsvNames[bit], QString::fromUtf8(kCsvCaptions[bit]), true);
        if (bit >= 7) {  // file name, video and audio are always exported
            csvBoxes[bit]->setEnabled(false);
            csvBoxes[bit]->setVisible(false);
            continue;
        }
        csv_layout->addWidget(csvBoxes[bit], shown % 3, shown / 3);
        ++shown;
    }
    CheckBox28 = NewCheckBox(csv, "CheckBox28", QStringLiteral("複数ストリームを展開する"));
    csv_layout->addWidget(CheckBox28, shown % 3, shown / 3);
    return csv;
}

QWidget* TForm1::BuildOptionsTab() {
    auto* options = new QWidget;
    auto* options_layout = new QVBoxLayout(options);
    Compact(options_layout);
    // Both boxes reach each analysis through CurrentReadOptions as wavpack_metaseek and
    // flv_force_playtime.
    wvpackmeta = NewCheckBox(options, "wvpackmeta", QStringLiteral("WavPack Metaシーク"));
    CheckBox2 = NewCheckBox(options, "CheckBox2", QStringLiteral("FLVの再生時間算出を強制する"));
    options_layout->addWidget(wvpackmeta);
    options_layout->addWidget(CheckBox2);
    return options;
}

void TForm1::BuildMenus() {
    BuildMainMenu();
    BuildPopupMenu();
}

void TForm1::BuildMainMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* list = bar->addMenu(QStringLiteral("リスト(&L)"));
    connect(list->addAction(QStringLiteral("更新")), &QAction::triggered, this, &TForm1::ListFolder);
    connect(list->addAction(QStringLiteral("クリア")), &QAction::triggered, this, &TForm1::ClearList);
    connect(list->addAction(QStringLiteral("選択解除")), &QAction::triggered, this, [this] {
        if (!guard_.busy()) ListView1->clearSelection();
    });
    QMenu* output = bar->addMenu(QStringLiteral("出力(&O)"));
    connect(output->addAction("CSV"), &QAction::triggered, this, &TForm1::ExportCsv);
    connect(output->addAction(QStringLiteral("プレイリスト")), &QAction::triggered, this, &TForm1::ExportPlaylist);
    // A bare action in the menu bar runs at once, without a drop-down, unlike the list, output and
    // rename menus.
    QAction* fix = bar->addAction(QStringLiteral("拡張子修正(&E)"));
    connect(fix, &QAction::triggered, this, &TForm1::FixExtensions);
    QMenu* rename = bar->addMenu(QStringLiteral("全詳細付きリネーム(&R)"));
    // The menu-bar rename and trim pass true and work on every listed file; the popup versions
    // pass false and work on the selection.
    connect(rename->addAction(QStringLiteral("実行")), &QAction::triggered, this, [this] { RenameWithDetails(true); });
    connect(rename->addAction(QStringLiteral("詳細トリム([...]カット)")), &QAction::triggered, this,
            [this] { TrimDetails(true); });
    QAction* all = bar->addAction(QStringLiteral("全ファイル解析(&A)"));
    connect(all, &QAction::triggered, this, &TForm1::AnalyzeAll);
    QAction* version = bar->addAction(QStringLiteral("バージョン情報(&V)"));
    connect(version, &QAction::triggered, this, &TForm1::ShowAbout);
    // Only these five are disabled during loops; the version action stays usable.
    lockable_ = {list->menuAction(), output->menuAction(), fix, rename->menuAction(), all};
}

void TForm1::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Generic lambda: command may be a member-function pointer or a lambda, both of which connect
    // accepts with this as context.
    auto item = [this](QMenu* menu, const QString& text, auto&& command) {
        connect(menu->addAction(text), &QAction::triggered, this, command);
    };
    item(PopupMenu1, QStringLiteral("再生(mplayer2)"), &TForm1::PlayWithSystemPlayer);
    item(PopupMenu1, QStringLiteral("再生（関連付けされたアプリ)"), &TForm1::OpenWithAssociatedApp);
    QMenu* players = PopupMenu1->addMenu(QStringLiteral("再生（設定プレイヤー）"));
    // The actions are kept in playerActions so that ApplyOptions and ChoosePlayer can retitle them
    // from the player paths.
    for (int i = 0; i < 3; ++i) {
        playerActions[i] = players->addAction(QStringLiteral("プレイヤー") + QString::number(i + 1));
        connect(playerActions[i], &QAction::triggered, this, [this, i] { PlayWithPlayer(i); });
    }
    item(PopupMenu1, QStringLiteral("再生（選択ファイルがあるフォルダを開く)"), &TForm1::OpenFolderWithPlayer);
    PopupMenu1->addSeparator();
    item(PopupMenu1, QStringLiteral("詳細クリップボードコピー"), &TForm1::CopyReport);
    item(PopupMenu1, QStringLiteral("詳細付きリネーム"), [this] { RenameWithDetails(false); });
    item(PopupMenu1, QStringLiteral("詳細トリム([...]カット)"), [this] { TrimDetails(false); });
    item(PopupMenu1, QStringLiteral("詳細再取得"), &TForm1::AnalyzeSelected);
    item(PopupMenu1, QStringLiteral("詳細項目の表示"), &TForm1::ShowFields);
    PopupMenu1->addSeparator();
    item(PopupMenu1, QStringLiteral("ファイルのあるフォルダを開く"), &TForm1::RevealSelectedFile);
    PopupMenu1->addSeparator();
    item(PopupMenu1, QStringLiteral("ファイルのコピー"), &TForm1::CopySelectedFiles);
    item(PopupMenu1, QStringLiteral("ファイルの移動"), &TForm1::MoveSelectedFiles);
    item(PopupMenu1, QStringLiteral("ファイルの削除(ゴミ箱)"), &TForm1::DeleteSelectedFiles);
    PopupMenu1->addSeparator();
    item(PopupMenu1, QStringLiteral("リストのクリア"), &TForm1::ClearList);
}

void TForm1::LockControls(bool locked) {
    for (QAction* action : lockable_) action->setEnabled(!locked);
    Button1->setEnabled(!locked);
    ListView1->horizontalHeader()->setSectionsClickable(!locked);
}

// The menu bar may need more height at a narrow width, so its height is asked for a given width.
int TForm1::MenuHeight(int width) const { return menuBar()->heightForWidth(width); }

// Width and height describe the area below the menu bar. Example: ResizeClient(800, 578) with a
// 22-pixel menu bar gives an 800 by 600 window.
void TForm1::ResizeClient(int width, int height) { resize(width, height + MenuHeight(width)); }

void TForm1::RefreshDelayExample() {
    // The second radio button maps to 1 and the first to 0, the same numbering CurrentOptions
    // stores in delay_item.
    Label7->setText(DelayExample(delayItems[1]->isChecked() ? 1 : 0, CheckBox15->isChecked(), CheckBox16->isChecked()));
}

// player is 0, 1 or 2 at each call in this file.
QLineEdit* TForm1::PlayerEdit(int player) const {
    QLineEdit* const edits[3] = {Edit2, Edit3, Edit4};
    return edits[player];
}

// Zero-pads to five digits: 42 files show as 00042, while 123456 shows in full.
void TForm1::ShowCount() { Label10->setText(QString::asprintf("%05d", model_->fileCount())); }

bool TForm1::Interrupted() const { return CheckBox17->isChecked(); }
// A loop stops on the stop button's flag or on a pending close request, so closing the window
// during a loop ends it at the next check.
bool TForm1::StopRequested() const { return Interrupted() || guard_.closeRequested(); }
void TForm1::SetInterrupted(bool on) { CheckBox17->setChecked(on); }

// ---- start-up and shutdown ----------------------------------------------

bool TForm1::Start(const QList<QByteArray>& arguments) {
    // Order of the checks: the library must bind, report the Unicode build and a version of at
    // least kMinimumLibraryVersion, and kvx-codec.ini must exist in the program folder before
    // SetLibraryFolder and Init run. Any failure shows its message and returns false without
    // setting started_, so Shutdown later does nothing.
    binding_ = kvx::desktop::BindLibrary(program_folder_.toStdString());
    if (!binding_.ok()) {
        ShowMessage(QString::fromStdString(binding_.error), this);
        return false;
    }
    const kvx::desktop::KvxApi& api = binding_.api;
    const int version = api.GetDllVersion();
    if (api.Unicode() == 0) {
        ShowMessage(QStringLiteral("Ansi版は使えません"), this);
        kvx::desktop::Unbind(binding_);
        return false;
    }
    if (version < kvx::desktop::kMinimumLibraryVersion) {
        ShowMessage(QStringLiteral("旧バージョン(06xxxx)のlibkvx.soには対応していません"), this);
        return false;
    }
    if (!QFileInfo(program_folder_ + "kvx-codec.ini").exists()) {
        ShowMessage(program_folder_ + QStringLiteral("kvx-codec.iniが見つかりません\r\nKelvaraを終了します"), this);
        return false;
    }
    kvx::desktop::SetLibraryFolder(api, kvx::desktop::ToU16(program_folder_));
    api.Init();
    PageControl1->setCurrentIndex(0);

    // The settings file is chosen from the program folder and the current user name; ReadSettings
    // fills state, receives DefaultFolder, and returns messages to show.
    settings_path_ = ChooseSettingsFile(program_folder_, QString::fromStdString(kvx::desktop::UserName()));
    OptionState state;
    const ReadOutcome outcome =
        ReadSettings(settings_path_, state, QString::fromStdString(kvx::desktop::DefaultFolder()));
    ApplyOptions(state, outcome);
    // stored_ keeps the settings as read, so Shutdown can pass them to KeepLineEndsOut beside the
    // ones about to be written.
    stored_ = state;
    // A reading that stopped early sets keep_backup_, which WriteSettings receives at shutdown.
    keep_backup_ = outcome.stopped;
    for (const QString& message : outcome.messages) ShowMessage(message, this);
    if (UpDown1->text().isEmpty()) UpDown1->setValue(2);
    if (UpDown2->text().isEmpty()) UpDown2->setValue(10);
    RefreshDelayExample();
    // From here on Shutdown saves the settings.
    started_ = true;

    // The window shows first; the files given are then taken like a drop.
    if (!arguments.isEmpty())
        QTimer::singleShot(0, this, [this, arguments] {
            // Checking shut_down_ skips the command line when the window was closed before the
            // timer fired.
            if (!shut_down_) HandleCommandLine(arguments);
        });
    return true;
}

void TForm1::HandleCommandLine(const QList<QByteArray>& arguments) {
    if (!guard_.mayChangeList()) return;
    // A single argument that names a folder without an extension is refused with a message instead
    // of being scanned.
    if (arguments.size() == 1 && QFileInfo(ShownPath(arguments[0])).suffix().isEmpty() && IsFolder(arguments[0])) {
        ShowMessage(QStringLiteral("ショートカットへのフォルダのドロップはできません"), this);
        UpdateTotals();
    } else {
        const int before = model_->fileCount();
        AnalyzeDroppedFiles(arguments);
        // Nothing was added: no totals update and no playing.
        if (model_->fileCount() == before) return;
        UpdateTotals();
    }
    // Ctrl held at start with one file: play it with player 1.
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    // Plays only when exactly one file is listed, no close is pending and player 1's path, held in
    // Edit2, names an existing file.
    if (ctrl && !guard_.closeRequested() && model_->fileCount() == 1 && QFileInfo(Edit2->text()).isFile())
        StartDetached(PlayerCommand(Edit2->text(), model_->entry(0).nativePath()));
}

OptionState TForm1::CurrentOptions() const {
    OptionState s;
    for (int i = 0; i < 3; ++i) s.players[i] = PlayerEdit(i)->text();
    for (int bit = 0; bit < 13; ++bit) s.rename[bit] = renameBoxes[bit]->isChecked();
    for (int bit = 0; bit < 10; ++bit) s.csv[bit] = csvBoxes[bit]->isChecked();
    s.csv_multi = CheckBox28->isChecked();
    s.listed_folder = dir->text();
    s.delay_item = delayItems[1]->isChecked() ? 1 : 0;
    s.delay_pts = CheckBox15->isChecked();
    s.delay_samples = CheckBox16->isChecked();
    // While the window is maximised or minimised, size and place come from its normal geometry, so
    // the next start opens at the normal size.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    s.window_width = normal.width();
    // The menu bar's height at that width is taken off, because ApplyOptions hands this height to
    // ResizeClient, which adds it back. Example: an 800 by 600 window with a 22-pixel bar stores
    // 578.
    s.window_height = normal.height() - MenuHeight(normal.width());
    const QPoint at = isMaximized() || isMinimized() ? normal.topLeft() : pos();
    s.window_left = at.x();
    s.window_top = at.y();
    for (int c = 0; c < 4; ++c) s.column_widths[c] = ListView1->columnWidth(c);
    s.mpeg_read_mb = UpDown1->value();
    s.wmv_read_mb = UpDown2->value();
    s.metaseek = wvpackmeta->isChecked();
    s.flv_force = CheckBox2->isChecked();
    return s;
}

void TForm1::ApplyOptions(const OptionState& s, const ReadOutcome& outcome) {
    for (int i = 0; i < 3; ++i) {
        PlayerEdit(i)->setText(s.players[i]);
        // Action captions change only for players marked in outcome.player_set; the others keep
        // their captions.
        if (outcome.player_set[i]) playerActions[i]->setText(PlayerCaption(i, s.players[i]));
    }
    for (int bit = 0; bit < 13; ++bit) renameBoxes[bit]->setChecked(s.rename[bit]);
    for (int bit = 0; bit < 10; ++bit) csvBoxes[bit]->setChecked(s.csv[bit]);
    CheckBox28->setChecked(s.csv_multi);
    dir->setText(s.listed_folder);
    // Any delay_item other than 1 selects the first notation.
    delayItems[s.delay_item == 1 ? 1 : 0]->setChecked(true);
    CheckBox15->setChecked(s.delay_pts);
    CheckBox16->setChecked(s.delay_samples);
    ResizeClient(s.window_width, s.window_height);
    // Without a stored location the window keeps the position the system gave it.
    if (s.has_location) move(s.window_left, s.window_top);
    for (int c = 0; c < 4; ++c) ListView1->setColumnWidth(c, s.column_widths[c]);
    UpDown1->setValue(s.mpeg_read_mb);
    UpDown2->setValue(s.wmv_read_mb);
    wvpackmeta->setChecked(s.metaseek);
    CheckBox2->setChecked(s.flv_force);
}

void TForm1::Shutdown() {
    // Runs at most once, and only after a successful Start.
    if (!started_ || shut_down_) return;
    shut_down_ = true;
    OptionState state = CurrentOptions();
    // Messages that KeepLineEndsOut returns for the current and the stored settings are shown
    // before the write.
    for (const QString& message : KeepLineEndsOut(state, stored_)) ShowMessage(message, this);
    const QString failure = WriteSettings(settings_path_, state, keep_backup_);
    if (!failure.isEmpty()) ShowMessage(failure, this);
    // Pairs with api.Init in Start; the destructor unbinds the library afterwards.
    binding_.api.InitFree();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // RequestClose answers false while a loop holds the guard.
    if (!guard_.RequestClose()) {
        // A loop runs: it stops at its next file, and the window closes when
        // it has ended.
        SetInterrupted(true);
        event->ignore();
        return;
    }
    // Restored from maximised before Shutdown reads the geometry.
    if (isMaximized()) showNormal();
    Shutdown();
    form3_->hide();
    form4_->hide();
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Key presses of widgets in other top-level windows are not handled here, since their window()
    // is not this one.
    if (event->type() == QEvent::KeyPress) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Returning true consumes the key, so the focused control never sees it; HandleKey returns
        // true only for the diagnostic toggle.
        if (widget != nullptr && widget->window() == this && HandleKey(static_cast<QKeyEvent*>(event))) return true;
    }
    // Dragging the top panel moves the window.
    if (watched == panel_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        return true;
    }
    // All other events reach their targets normally.
    return QMainWindow::eventFilter(watched, event);
}

// ---- list ------------------------------------------------------------------

void TForm1::ClearList() {
    // Emptying the list also resets the file count and both totals to their empty texts.
    if (!guard_.mayChangeList()) return;
    model_->clear();
    ShowCount();
    const Totals empty = EmptyTotals();
    statusPanels[0]->setText(empty.playtime);
    statusPanels[1]->setText(empty.size);
}

void TForm1::UpdateTotals() {
    // Totals are recomputed from every entry, not adjusted by the change.
    const Totals totals = ComputeTotals(model_->entries());
    statusPanels[0]->setText(totals.playtime);
    statusPanels[1]->setText(totals.size);
}

void TForm1::SortByColumn(int column) {
    // Column 1 has no sort, and a list of 0 or 1 files is left alone.
    if (!guard_.mayChangeList() || column == 1 || model_->fileCount() < 2) return;
    // Column 0 sorts by name, 2 by size, and any other column by date.
    const SortKey key = column == 0 ? SortKey::kName : column == 2 ? SortKey::kSize : SortKey::kDate;
    // order[i] is the old index of the file that ends up at place i.
    const std::vector<size_t> order = SortOrder(model_->entries(), key);
    // A selected file stays selected at its new place.
    std::vector<bool> selected(static_cast<size_t>(model_->fileCount()), false);
    // The selection is read before reorder changes the indexes.
    for (int file : SelectedFiles()) selected[static_cast<size_t>(file)] = true;
    model_->reorder(order);
    QItemSelection selection;
    // Example: with order {2, 0, 1} and old file 2 selected, place 0 now holds that file, so model
    // row 0 is selected across columns 0 to 3.
    for (size_t i = 0; i < order.size(); ++i)
        if (selected[order[i]]) selection.select(model_->index(static_cast<int>(i) * 3, 0), model_->index(static_cast<int>(i) * 3, 3));
    // ClearAndSelect drops the old selection, whose indexes would now point at other files.
    ListView1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

kvx::desktop::ReadOptions TForm1::CurrentReadOptions() const {
    kvx::desktop::ReadOptions o;
    // Megabytes become bytes by a 20-bit shift: 2 gives 2,097,152 and the maximum of 100 gives
    // 104,857,600, well inside uint32_t.
    o.mpeg_read_bytes = static_cast<uint32_t>(UpDown1->value()) << 20;
    o.asf_read_bytes = static_cast<uint32_t>(UpDown2->value()) << 20;
    // true for the second, detailed notation and false for the first.
    o.delay_ms = delayItems[1]->isChecked();
    o.delay_pts = CheckBox15->isChecked();
    o.delay_samples = CheckBox16->isChecked();
    o.wavpack_metaseek = wvpackmeta->isChecked();
    o.flv_force_playtime = CheckBox2->isChecked();
    return o;
}

// report_missing decides whether a vanished file gets a message; the result is false only for a
// missing file, so every other outcome counts as analysed.
bool TForm1::AnalyzeFile(int file, bool report_missing) {
    AnalysisResult result = AnalysisResult::kDone;
    const kvx::desktop::ReadOptions options = CurrentReadOptions();
    // The list is disabled while the entry is edited, so it takes no input mid-analysis; the
    // callback repaints its viewport so progress in the entry shows meanwhile.
    ListView1->setEnabled(false);
    model_->edit(file, [&](FileEntry& e) {
        result = AnalyzeEntry(binding_.api, options, e, [&] { ListView1->viewport()->update(); });
    });
    ListView1->setEnabled(true);
    if (result == AnalysisResult::kNoSuchFile) {
        if (!report_missing) return false;
        const FileEntry& e = model_->entry(file);
        ShowMessage(QStringLiteral("ファイル名が不正(") + e.folder() + e.name() + ")", this);
        return false;
    }
    return true;
}

// Takes the index by reference: after scrolling the file's notice row into view it resets the
// index to -1, so later calls do nothing until another file is analysed.
void TForm1::FollowFile(int& file) {
    if (file < 0) return;
    ListView1->scrollTo(model_->index(file * 3 + kNoticeRow, 0));
    file = -1;
}

// ---- folder scan, drops, batch analysis -------------------------------------

void TForm1::ListFolder() {
    // Nothing happens without a folder or while a loop holds the list.
    if (!guard_.mayChangeList() || dir->text().isEmpty()) return;
    const QString folder = WithSlash(dir->text());
    // The hold lasts through the scan and the analysis after it; BatchAnalysis takes its own hold
    // inside this one.
    const LoopGuard::Hold hold(guard_);
    form4_->showCentredOn(this);
    model_->clear();
    file_count_ = 0;
    ShowCount();
    ScanFolder(QFile::encodeName(folder));
    // The flag is cleared before BatchAnalysis, so a stop pressed during the scan does not also
    // skip the analysis of the files already found.
    SetInterrupted(false);
    ShowCount();
    form4_->Label11->clear();
    form4_->hide();
    // false analyses only entries not yet analysed, here every freshly scanned file, and gives no
    // message for missing files.
    BatchAnalysis(false);
}

void TForm1::ScanFolder(const QByteArray& folder) {
    // The pacer hands control back to the event loop at intervals, keeping the stop button and
    // repainting working during a long walk.
    EventPacer pacer;
    WalkFolder(
        folder, CheckBox1->isChecked(),
        [&](const QString& entered) {
            form4_->Label11->setText(entered);
            if (StopRequested()) return false;
            pacer.HandBack();
            return true;
        },
        [&](FileEntry entry) {
            model_->append(std::move(entry));
            pacer.HandBack();
            emit fileProcessed(++file_count_);
            return !StopRequested();
        });
}

// every_file true re-analyses all entries, clearing their stream cells first and reporting missing
// files; false analyses only entries not yet analysed and stays silent about missing ones.
void TForm1::BatchAnalysis(bool every_file) {
    const LoopGuard::Hold hold(guard_);
    form3_->showCentredOn(this);
    const int count = model_->fileCount();
    file_count_ = 0;
    EventPacer pacer;
    int analysed = -1;  // the list follows the analysis
    // Bounded by both the count at the start and the current count, so the loop cannot index past
    // the end if the list shrinks while events are handed back.
    for (int a = 0; a < count && a < model_->fileCount(); ++a) {
        if (!every_file && model_->entry(a).analysed()) continue;
        if (every_file) {
            model_->edit(a, [](FileEntry& e) {
                e.cells[kFileRow][kStreamColumn].clear();
                e.cells[kFolderRow][kStreamColumn].clear();
                e.cells[kNoticeRow][kStreamColumn].clear();
            });
        }
        // The progress window shows the file whose turn it is whenever the
        // window gets control back.
        pacer.HandBack([&] {
            // Percentage from the position: file 3 of 8 shows 3 * 100 / 8 = 37.
            form3_->ProgressBar1->setValue(a * 100 / count);
            form3_->Label2->setText(model_->entry(a).folder());
            form3_->Label3->setText(model_->entry(a).name());
            FollowFile(analysed);
        });
        emit fileProcessed(++file_count_);
        // Checked after the hand-back, so a stop pressed during it ends the loop before the next
        // file is analysed.
        if (StopRequested()) break;
        // Only analysed files are followed; a missing file leaves the last analysed one to be
        // followed.
        if (AnalyzeFile(a, every_file)) analysed = a;
    }
    // The last analysed file may not have been scrolled to by a hand-back yet.
    FollowFile(analysed);
    SetInterrupted(false);
    form3_->hide();
    UpdateTotals();
}

void TForm1::AnalyzeAll() {
    if (guard_.mayChangeList()) BatchAnalysis(true);
}

void TForm1::AnalyzeSelected() {
    // Refused while any loop runs.
    if (guard_.busy()) return;
    const LoopGuard::Hold hold(guard_);
    int analysed = -1;
    // Each selected file loses its notice text, stream cells and both stream lists before it is
    // analysed again; there is no progress window and no stop check in this loop.
    for (int file : SelectedFiles()) {
        model_->edit(file, [](FileEntry& e) {
            e.cells[kNoticeRow][kNameColumn].clear();
            e.cells[kFileRow][kStreamColumn].clear();
            e.cells[kFolderRow][kStreamColumn].clear();
            e.streams[0].clear();
            e.streams[1].clear();
        });
        if (AnalyzeFile(file)) analysed = file;
        FollowFile(analysed);
    }
    UpdateTotals();
}

void TForm1::DropPaths(const QList<QByteArray>& paths) {
    // Only the first path decides: if it is a folder it is scanned and the other paths are
    // ignored; otherwise every path is taken as a file.
    if (!guard_.mayChangeList() || paths.isEmpty()) return;
    const LoopGuard::Hold hold(guard_);
    if (IsFolder(paths[0])) {
        // Made absolute and ended with a slash; dir shows it in display form.
        QByteArray folder = AbsolutePath(paths[0]);
        if (!folder.endsWith('/')) folder += '/';
        dir->setText(ShownPath(folder));
        file_count_ = 0;
        // Scanned files are appended to the list already there, which is not cleared as in
        // ListFolder; BatchAnalysis(false) then analyses only entries not yet analysed.
        ScanFolder(folder);
        BatchAnalysis(false);
        SetInterrupted(false);
        ShowCount();
        form4_->Label11->clear();
    } else {
        // The files are appended and analysed one by one.
        AnalyzeDroppedFiles(paths);
    }
    UpdateTotals();
}

void TForm1::AnalyzeDroppedFiles(const QList<QByteArray>& paths) {
    // Empty input shows no progress window.
    if (paths.isEmpty()) return;
    const LoopGuard::Hold hold(guard_);
    form3_->showCentredOn(this);
    file_count_ = 0;
    EventPacer pacer;
    int analysed = -1;  // the list follows the analysis
    for (int i = 0; i < paths.size() && !StopRequested(); ++i) {
        // Each path becomes a new entry at the end and is analysed at once, before the progress
        // window is updated.
        model_->append(DroppedFileEntry(paths[i]));
        const int file = model_->fileCount() - 1;
        if (AnalyzeFile(file)) analysed = file;
        pacer.HandBack([&] {
            // Computed in 64 bits so that the product cannot overflow an int; path 1 of 4 shows
            // 25.
            form3_->ProgressBar1->setValue(static_cast<int>(i * 100LL / paths.size()));
            form3_->Label2->setText(model_->entry(file).folder());
            form3_->Label3->setText(model_->entry(file).name());
            ShowCount();
            FollowFile(analysed);
        });
        emit fileProcessed(++file_count_);
    }
    FollowFile(analysed);
    ShowCount();
    SetInterrupted(false);
    form3_->hide();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Refused while a loop runs over the list.
    if (guard_.mayChangeList() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    QList<QByteArray> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << LocalPath(url);
    // Only local-file URLs are kept; the guard is asked again at the drop itself, not only at drag
    // entry.
    if (!guard_.mayChangeList()) return;
    event->acceptProposedAction();
    DropPaths(paths);
}

// ---- commands ----------------------------------------------------------------
// Each command reads the controls, calls its widget-free logic and shows the
// outcome; every command that changes the list asks the loop guard first.

QList<int> TForm1::SelectedFiles() const {
    QList<int> files;
    // Each file spans three model rows; only rows with row % 3 equal to kFileRow count, so a file
    // is listed once and row r maps to file r / 3. Example: row 7 belongs to file 2.
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows())
        if (index.row() % 3 == kFileRow) files << index.row() / 3;
    // Ascending order, whatever order the rows were selected in.
    std::sort(files.begin(), files.end());
    return files;
}

// Returns the lowest selected file, or -1 after telling the user that no file row is selected.
int TForm1::SelectedFile() {
    const QList<int> files = SelectedFiles();
    if (!files.isEmpty()) return files.first();
    ShowMessage(QStringLiteral("ファイル名のある行が選択されていません"), this);
    return -1;
}

// The report covers every selected file and includes form2_'s Label1 text.
void TForm1::CopyReport() {
    const QString text =
        ReportText(binding_.api, model_->entries(), SelectedFiles(), CurrentReadOptions(), form2_->Label1->text());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void TForm1::ShowFields() {
    const int file = SelectedFile();
    if (file < 0) return;
    const FileEntry& entry = model_->entries()[static_cast<size_t>(file)];
    // Created on first use and reused, so later calls only refill its rows.
    if (fields_window_ == nullptr) fields_window_ = new FieldsWindow(this);
    fields_window_->ShowRows(entry.name(), FieldRowsOf(binding_.api, entry, CurrentReadOptions()));
}

void TForm1::ExportList(const QString& extension, const QString& filter, const std::function<QByteArray()>& document) {
    // An empty list exports nothing and opens no dialog.
    if (model_->fileCount() == 0) return;
    // The dialog opens in the listed folder.
    const QString folder = dir->text().isEmpty() ? QString() : WithSlash(dir->text());
    // The proposed name comes from the current date and time plus the extension, in the listed
    // folder when one is set.
    const QString path =
        Dialogs().SaveFileName(this, folder + ProposedExportName(QDateTime::currentDateTime(), extension), filter);
    if (path.isEmpty()) return;
    // document is called only once a path is chosen, so cancelling builds nothing; a non-empty
    // failure text from WriteExport is shown.
    if (const QString failure = WriteExport(path, document()); !failure.isEmpty()) ShowMessage(failure, this);
}

void TForm1::ExportCsv() {
    ExportList(".csv", QStringLiteral("CSVファイル(*.csv)"), [this] {
        const OptionState s = CurrentOptions();
        // Columns follow the CSV boxes, the expand-streams box and diagnostic mode.
        return CsvDocument(model_->entries(), CsvColumnsOf(s.csv, s.csv_multi, diagnostic_));
    });
}

void TForm1::ExportPlaylist() {
    QStringList left_out;
    ExportList(".lst", QStringLiteral("LSTファイル(*.lst)"),
               [&] { return PlaylistDocument(model_->entries(), &left_out); });
    // left_out is filled only when the document was built, so a cancelled dialog shows no message.
    if (!left_out.isEmpty()) ShowMessage(LeftOutMessage(left_out), this);
}

// true gives every index from 0 to the file count minus 1; false gives the ascending selection.
QList<int> TForm1::FilesFor(bool every_file) const {
    if (!every_file) return SelectedFiles();
    QList<int> files;
    for (int file = 0; file < model_->fileCount(); ++file) files << file;
    return files;
}

void TForm1::RenameWithDetails(bool every_file) {
    if (!guard_.mayChangeList()) return;
    const LoopGuard::Hold hold(guard_);
    // The qualified call reaches the widget-free command of the same name, with the current rename
    // bits.
    kelvara::RenameWithDetails(*model_, FilesFor(every_file), CurrentOptions().rename, Seams());
}

void TForm1::TrimDetails(bool every_file) {
    if (!guard_.mayChangeList()) return;
    const LoopGuard::Hold hold(guard_);
    kelvara::TrimDetails(*model_, FilesFor(every_file), Seams());
}

void TForm1::FixExtensions() {
    if (!guard_.mayChangeList()) return;
    const LoopGuard::Hold hold(guard_);
    kelvara::FixExtensions(*model_, Seams());
}

void TForm1::PlayWithSystemPlayer() {
    if (const int file = SelectedFile(); file >= 0)
        StartDetached(PlayerCommand(kSystemPlayer, model_->entry(file).nativePath()));
}

void TForm1::OpenWithAssociatedApp() {
    const int file = SelectedFile();
    if (file < 0) return;
    OpenWithAssociatedApplication(model_->entry(file).path());
    QCoreApplication::processEvents();
}

void TForm1::StartPlayer(int player, bool with_folder) {
    const int file = SelectedFile();
    if (file < 0) return;
    const QString player_path = PlayerEdit(player)->text();
    if (player_path.isEmpty()) {
        ShowMessage(QStringLiteral("プレイヤーが設定されていません"), this);
        return;
    }
    const FileEntry& e = model_->entry(file);
    StartDetached(PlayerCommand(player_path, with_folder ? e.nativeFolder() : e.nativePath()));
}

void TForm1::PlayWithPlayer(int player) { StartPlayer(player, false); }
// Opens the selected file's folder with player 1.
void TForm1::OpenFolderWithPlayer() { StartPlayer(0, true); }

void TForm1::RevealSelectedFile() {
    if (const int file = SelectedFile(); file >= 0) RevealInFileManager(model_->entry(file).nativePath(), this);
}

// tell, confirm and ask put dialogs over this window; the default progress callback always answers
// true, so commands not run through RunFileLoop are never stopped through it.
CommandSeams TForm1::Seams() {
    CommandSeams seams;
    seams.tell = [this](const QString& text) { ShowMessage(text, this); };
    seams.confirm = [this](const QString& question) { return kvx::desktop::Messages().Confirm(this, question); };
    seams.ask = [this](const QString& question) { return kvx::desktop::Messages().Ask(this, question); };
    seams.progress = [](const LoopProgress&) { return true; };
    return seams;
}

// Holds the guard for the whole loop and replaces seams.progress with a callback that shows
// progress and returns false once a stop is requested.
void TForm1::RunFileLoop(const QString& title, const std::function<void(const CommandSeams&)>& loop) {
    const LoopGuard::Hold hold(guard_);
    EventPacer pacer;
    QElapsedTimer running;
    running.start();
    CommandSeams seams = Seams();
    // Captures locals by reference, which holds because loop(seams) finishes before this function
    // returns.
    seams.progress = [&](const LoopProgress& at) {
        pacer.HandBack([&] { ShowFileProgress(title, at, running.elapsed()); });
        return !StopRequested();
    };
    loop(seams);
    SetInterrupted(false);
    form3_->hide();
    // The progress window's title goes back to the analysis title for the next batch.
    form3_->Label1->setText(AnalysisTitle());
}

void TForm1::ShowFileProgress(const QString& title, const LoopProgress& at, qint64 running_ms) {
    // Most commands end at once: the progress window comes up only once the
    // loop has been running for a hand-back interval.
    if (!form3_->isVisible() && running_ms >= EventPacer::kIntervalMs) {
        form3_->Label1->setText(title);
        form3_->showCentredOn(this);
    }
    // Example: with done 2, part 0 and total 4, the bar shows 50.
    form3_->ProgressBar1->setValue(static_cast<int>((at.done + at.part) * 100 / at.total));
    form3_->Label2->setText(at.entry->folder());
    form3_->Label3->setText(at.entry->name());
    ShowCount();
}

// The folder is chosen first; TargetChosen then decides, with the seams' dialogs, whether the
// command goes on.
void TForm1::TransferSelectedFiles(bool move) {
    if (!guard_.mayChangeList()) return;
    const QString folder = Dialogs().FolderName(this, dir->text());
    if (!TargetChosen(folder, move, Seams())) return;
    RunFileLoop(move ? QStringLiteral("ファイルを移動中") : QStringLiteral("ファイルをコピー中"),
                [&](const CommandSeams& seams) { TransferFiles(*model_, SelectedFiles(), folder, move, seams); });
}

void TForm1::CopySelectedFiles() { TransferSelectedFiles(false); }
void TForm1::MoveSelectedFiles() { TransferSelectedFiles(true); }

void TForm1::DeleteSelectedFiles() {
    if (!guard_.mayChangeList()) return;
    RunFileLoop(QStringLiteral("ゴミ箱に移動中"), [this](const CommandSeams& seams) {
        // Count and totals are refreshed only when at least one file went to the trash.
        if (TrashFiles(*model_, SelectedFiles(), seams) == 0) return;
        ShowCount();
        UpdateTotals();
    });
}

void TForm1::ChooseListedFolder() {
    const QString folder = Dialogs().FolderName(this, dir->text());
    // A cancelled dialog leaves the listed folder unchanged.
    if (folder.isEmpty()) ShowMessage(QStringLiteral("フォルダーが指定されていません"), this);
    else dir->setText(folder);
}

void TForm1::ChoosePlayer(int player) {
    // A cancelled choice empties the player.
    PlayerEdit(player)->setText(Dialogs().ProgramFileName(this, QStringLiteral("プレイヤー(*)")));
    // The popup action's caption follows the new path.
    playerActions[player]->setText(PlayerCaption(player, PlayerEdit(player)->text()));
}

void TForm1::SearchList() {
    // An empty query neither searches nor changes the selection.
    if (Edit1->text().isEmpty()) return;
    QItemSelection selection;
    for (int file : FilesMatching(model_->entries(), Edit1->text()))
        selection.select(model_->index(file * 3, 0), model_->index(file * 3, 3));
    QItemSelectionModel* selected = ListView1->selectionModel();
    // Select adds the matches to what was already selected, so a search without a match shows no
    // message while an earlier selection remains.
    selected->select(selection, QItemSelectionModel::Select);
    if (!selection.isEmpty()) ListView1->scrollTo(selection.first().topLeft());  // the first match comes into view
    if (!selected->hasSelection()) ShowMessage(QStringLiteral("見つかりません"), this);
    ListView1->setFocus();
}

void TForm1::ShowAbout() { form2_->showCentredOn(this); }

void TForm1::ShowStreamList(bool shown) {
    // While both lists show, both keep a horizontal scroll bar, so that their
    // viewports are equally high and their rows stay side by side to the end.
    const Qt::ScrollBarPolicy bar = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    ListView1->setHorizontalScrollBarPolicy(bar);
    ListView2->setHorizontalScrollBarPolicy(bar);
    // Equal header heights keep row 0 of both tables on one line.
    ListView2->horizontalHeader()->setFixedHeight(ListView1->horizontalHeader()->height());
    ListView2->setVisible(shown);
    ListView2->verticalScrollBar()->setValue(ListView1->verticalScrollBar()->value());
}

// Works only when a file named kvx exists in the program folder; otherwise every key passes on
// untouched.
bool TForm1::HandleKey(QKeyEvent* event) {
    if (!QFileInfo(program_folder_ + "kvx").isFile()) return false;
    constexpr Qt::KeyboardModifiers kAll = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    const Qt::KeyboardModifiers held = event->modifiers() & kAll;
    bool taken = false;
    // Ctrl+Shift+Alt+Scroll Lock, with exactly those three modifiers, toggles diagnostic mode and
    // consumes the key.
    if (event->key() == Qt::Key_ScrollLock && held == kAll) {
        diagnostic_ = !diagnostic_;
        taken = true;
    } else if (event->key() == Qt::Key_A && (held & Qt::ControlModifier)) {
        // Ctrl+A, with or without other modifiers, selects all rows and lets the key go on to its
        // target.
        ListView1->selectAll();
    }
    // Runs on every key handled here, so the stream list's visibility follows diagnostic_.
    if (diagnostic_ != ListView2->isVisible()) ShowStreamList(diagnostic_);
    return taken;
}

}  // namespace kelvara
