// SPDX-License-Identifier: MIT
// kelvara_veru's window: its layout, start, report runs, drops, copying,
// the Esc key and dragging the window.
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

#include "fonts.h"
#include "messages.h"
#include "platform.h"
#include "program_start.h"
#include "qtext.h"

using kvx::desktop::ShowMessage;
using kvx::desktop::WithSlash;

namespace veru {
namespace {

// The panel keeps this height whatever the window's size; its lowest controls stand at y 90,
// inside it.
constexpr int kPanelHeight = 110;

// Makes a button of type Button on `parent`, sizes it to its caption first and then places its
// top-left corner at x, y in the parent's coordinates.
template <typename Button>
Button* NewButton(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* button = new Button(caption, parent);
    button->setObjectName(name);
    button->adjustSize();
    button->move(x, y);
    return button;
}

// The group gets a fixed rectangle; buttons made on it are placed in the group's own coordinates,
// so (8, 18) is near the group's corner, not the panel's.
QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setGeometry(place);
    return group;
}

// Both such labels stay hidden; BindChecked and RunReports still write their text.
QLabel* NewHiddenLabel(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->hide();
    return label;
}

}  // namespace

TForm1::TForm1(const QString& program_folder, QWidget* parent)
    : QMainWindow(parent), program_folder_(WithSlash(program_folder)) {
    setObjectName("Form1");
    setWindowTitle(kCaption);
    setFont(kvx::desktop::ProgramFont(11));
    // Must come before the font line below, since BuildWindow is what creates Memo1.
    BuildWindow();
    Memo1->setFont(kvx::desktop::PathFont(11));  // file names: a backslash reads as one
    // The window itself takes the keyboard, so that Esc reaches it.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // The same 580 by 375 that ReadOwnSettings takes as defaults when the settings file has no
    // size.
    resize(580, 375);
}

// Shutdown keeps its own flag, so after End or closeEvent this writes nothing a second time.
TForm1::~TForm1() { Shutdown(); }

// ---- layout ---------------------------------------------------------------

void TForm1::BuildWindow() {
    copyAction = menuBar()->addAction(QStringLiteral("コピー(&C)"));
    copyAction->setObjectName("Copy1");
    connect(copyAction, &QAction::triggered, this, &TForm1::CopyReport);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets the window shrink below the report's usual minimum without the layout holding it back.
    Memo1->setMinimumSize(1, 1);
    // Mouse presses on the report arrive at its viewport, not at the edit itself, so the filter
    // for window dragging goes there.
    Memo1->viewport()->installEventFilter(this);
    // Stretch 1 gives the report all spare height; the panel keeps its fixed height below it.
    layout->addWidget(Memo1, 1);
    Panel1 = BuildPanel();
    Panel1->installEventFilter(this);
    layout->addWidget(Panel1);
    setCentralWidget(central);

    statusBar()->setObjectName("StatusBar1");
    statusBar()->setSizeGripEnabled(false);
    // Left empty unless Start finds no browser settings file.
    statusPanel = new QLabel(this);
    statusPanel->setMinimumWidth(50);
    statusBar()->addWidget(statusPanel, 1);
}

// The panel's controls stand where the window's design puts them.
QWidget* TForm1::BuildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setFixedHeight(kPanelHeight);
    panel->setMinimumWidth(1);

    mpeg2Group = NewGroup(panel, "GroupBox1", "MPEG2", QRect(6, 2, 206, 64));
    RadioButton1 = NewButton<QRadioButton>(mpeg2Group, "RadioButton1", "DELAY xxms", 8, 18);
    RadioButton2 = NewButton<QRadioButton>(mpeg2Group, "RadioButton2", "DELAY xx.xxms", 8, 40);
    CheckBox1 = NewButton<QCheckBox>(mpeg2Group, "CheckBox1", "PTS", 128, 18);
    CheckBox2 = NewButton<QCheckBox>(mpeg2Group, "CheckBox2", "Sample", 128, 40);
    // With RadioButton1 checked, CurrentOptions starts with delay_ms false.
    RadioButton1->setChecked(true);  // the two radio buttons exclude each other

    optionGroup = NewGroup(panel, "GroupBox2", QStringLiteral("オプション"), QRect(218, 2, 230, 64));
    metaseek = NewButton<QCheckBox>(optionGroup, "metaseek", QStringLiteral("WavPack Metaシーク"), 8, 18);
    CheckBox4 = NewButton<QCheckBox>(optionGroup, "CheckBox4", QStringLiteral("FLVで再生時間算出を強制する"), 8, 40);

    CheckBox3 = NewButton<QCheckBox>(panel, "CheckBox3", QStringLiteral("詳細情報のテキスト選択を可能にする"), 8, 70);
    ext_check = NewButton<QCheckBox>(panel, "ext_check", QStringLiteral("拡張子修正を有効にする"), 8, 90);

    Label3 = NewHiddenLabel(panel, "Label3", "EXEPath=", 260, 72);
    Label2 = NewHiddenLabel(panel, "Label2", "SetPath=", 260, 90);
    return panel;
}

// ---- start, report runs, end ------------------------------------------------

bool TForm1::BindChecked(kvx::desktop::Binding& binding, bool at_start) {
    // A fresh load each time; the caller owns the binding and must Unbind it after a true result.
    binding = kvx::desktop::BindLibrary(program_folder_.toStdString());
    if (!binding.ok()) {
        ShowMessage(QString::fromStdString(binding.error), this);
        return false;
    }
    // A library that returns 0 here fails a report run (unbound, false, so RunReports ends the
    // program) but not a start, which goes on after the message.
    if (binding.api.Unicode() == 0) {
        // At start the program goes on; the first report run ends it.
        ShowMessage(at_start ? QStringLiteral("Ansi版はつかえません") : QStringLiteral("Ansi版は使えません"), this);
        if (!at_start) {
            kvx::desktop::Unbind(binding);
            return false;
        }
    }
    // The version check fails a start and a report run alike.
    if (binding.api.GetDllVersion() < kvx::desktop::kMinimumLibraryVersion) {
        ShowMessage(QStringLiteral("旧バージョン(06xxxx)には対応していません"), this);
        kvx::desktop::Unbind(binding);
        return false;
    }
    Label3->setText("EXEPath= " + program_folder_);
    return true;
}

// The binding serves only for the checks; each report run loads the library again.
bool TForm1::Start(const QList<QByteArray>& arguments) {
    kvx::desktop::Binding binding;
    if (!BindChecked(binding, true)) return false;
    const QString user = QString::fromStdString(kvx::desktop::UserName());
    const QString browser_settings = BrowserSettingsFile(program_folder_, user);
    settings_path_ = OwnSettingsFile(program_folder_, user);
    read_sizes_ = ReadBrowserReadSizes(browser_settings);
    if (!read_sizes_.found) statusPanel->setText(MissingBrowserSettingsText(browser_settings));
    ReadOwnSettings();
    kvx::desktop::Unbind(binding);  // loaded again for each report run
    // Set before the first report run, so that End from that run makes Shutdown write the
    // settings.
    started_ = true;
    if (!arguments.isEmpty()) ShowReports(arguments);
    // False when the first report run already ended the program, and main then returns 1.
    return !ended_;
}

void TForm1::ReadOwnSettings() {
    OwnSettingsReader in(settings_path_);
    // Each value is applied before the next default is worked out: the
    // window is centred with the size it has then.
    resize(in.Integer("Width", 580), height());
    resize(width(), in.Integer("Height", 375));
    // Without a primary screen the rectangle is empty, so a window of 580 by 375 gets the defaults
    // top -188 (0 - 187 - 1 by rounding of 375/2 as 187: 0/2 - 187 = -187) and left -290; with
    // 1920 by 1080, top 540 - 187 = 353 and left 960 - 290 = 670.
    const QRect screen = QGuiApplication::primaryScreen() != nullptr ? QGuiApplication::primaryScreen()->geometry() : QRect();
    const int top = in.Integer("Top", screen.height() / 2 - height() / 2);
    const int left = in.Integer("Left", screen.width() / 2 - width() / 2);
    move(left, top);
    ext_check->setChecked(in.Boolean("ext_check", false));
}

// The read sizes come from the browser settings read at Start; the checkboxes are read at the
// moment of each run.
RunOptions TForm1::CurrentOptions() const {
    RunOptions o;
    o.read.mpeg_read_bytes = read_sizes_.mpeg_bytes;
    o.read.asf_read_bytes = read_sizes_.asf_bytes;
    o.read.delay_ms = RadioButton2->isChecked();
    o.read.delay_pts = CheckBox1->isChecked();
    o.read.delay_samples = CheckBox2->isChecked();
    o.read.wavpack_metaseek = metaseek->isChecked();
    o.read.flv_force_playtime = CheckBox4->isChecked();
    o.ext_check = ext_check->isChecked();
    return o;
}

// A drop replaces the whole file list; after End nothing is reported any more.
void TForm1::ShowReports(const QList<QByteArray>& paths) {
    if (ended_) return;
    Memo1->clear();
    files_ = paths;
    RunReports();
}

// A failed check here ends the program instead of only skipping the run.
void TForm1::RunReports() {
    kvx::desktop::Binding binding;
    if (!BindChecked(binding, false)) {
        End();
        return;
    }
    const kvx::desktop::KvxApi& api = binding.api;
    // The library's folder: the program's.
    const std::u16string folder = kvx::desktop::SetLibraryFolder(api, kvx::desktop::ToU16(program_folder_));
    // Shows the folder that SetLibraryFolder returns.
    Label2->setText("SetPath= " + QString::fromUtf16(folder.c_str()));
    // Init and InitFree bracket the whole run, and the library is unloaded only after InitFree.
    api.Init();
    Memo1->clear();
    const QString text = ReportText(
        api, files_, CurrentOptions(),
        [this](const QString& question) {
            QApplication::beep();
            return kvx::desktop::Messages().Confirm(this, question);
        },
        [this](const QString& refusal) { ShowMessage(refusal, this); });
    // The report replaces the text at once, after all files were read.
    Memo1->setPlainText(text);
    api.InitFree();
    kvx::desktop::Unbind(binding);
}

// Copies the whole report, selected or not.
void TForm1::CopyReport() { QGuiApplication::clipboard()->setText(Memo1->toPlainText()); }

void TForm1::End() {
    // Set first, so that later drops are ignored and Start reports the end.
    ended_ = true;
    Shutdown();
    // closeEvent calls Shutdown again, but the flag makes that a no-op.
    close();
}

void TForm1::Shutdown() {
    // Nothing is written when Start failed before started_, so a failed start leaves the settings
    // file as it was.
    if (!started_ || shut_down_) return;
    shut_down_ = true;
    WindowPlace place;
    place.top = y();
    place.left = x();
    place.width = width();
    place.height = height();
    place.ext_check = ext_check->isChecked();
    const QString failure = WriteOwnSettings(settings_path_, place);
    // A write failure goes only to stderr, as the window is closing.
    if (!failure.isEmpty()) std::fprintf(stderr, "kelvara_veru: %s\n", qPrintable(failure));
}

// ---- events -------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Gives the window the keyboard when no control has it, so Esc works straight after the window
    // appears.
    if (focusWidget() == nullptr) setFocus();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Esc closes the program only while the window itself has the keyboard;
    // keys that a control leaves pass here too and are not taken.
    if (event->key() == Qt::Key_Escape && (focusWidget() == nullptr || focusWidget() == this)) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags with URLs are accepted; others never reach dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    QList<QByteArray> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << kvx::desktop::LocalPath(url);
    event->acceptProposedAction();
    ShowReports(paths);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The left button on the panel, or on the report while its text cannot
    // be selected, drags the window.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // A double click counts as a press here too.
    if (press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == Panel1 || (watched == Memo1->viewport() && !CheckBox3->isChecked()))) {
        // Returning true keeps the press from the report, so no text selection starts while the
        // window moves.
        if (windowHandle() != nullptr) windowHandle()->startSystemMove();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace veru
