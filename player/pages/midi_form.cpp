/*
 * Builds the player page from fixed-geometry Qt controls and connects each control and timer to a
 * handler. Every handler lets ops_ (PlayerOps) do the work, then showView copies the view that
 * ops_ left into the widgets: the timers' state, caption, progress and the Play button. ops_ is
 * given this page as its PlayerHost, so during a jingle it calls back WhileJingleHolds to keep
 * windows repainting. The constructor fills the file list from the MidiFile folder, then runs the
 * rest of start-up in a fixed order.
 */
#include "player/pages/midi_form.h"

#include <QLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <climits>

#include "common/folders.h"
#include "platform/qt/qt_hold.h"
#include "platform/services.h"
#include "ui/path_label.h"

namespace player {

namespace {

constexpr int kStartJingle = 1;

// A given clock is used and not owned; otherwise a steady clock is created and stored in `own`,
// which must outlive whatever uses the returned reference.
player::PlayerClock& clockOr(player::PlayerClock* given, std::unique_ptr<player::PlayerClock>& own) {
    if (given) return *given;
    own = std::make_unique<player::SteadyPlayerClock>();
    return *own;
}

// QProgressBar takes int, so larger millisecond counts are clamped: 3,000,000,000 becomes
// 2147483647.
int progressValue(std::uint64_t ms) {
    return static_cast<int>(std::min<std::uint64_t>(ms, INT_MAX));
}

}  // namespace

// Called back by ops_ while a jingle plays.
void TMidiForm::WhileJingleHolds() {
    platform::qt::RepaintWhileHeld();
}

// ownClock_ is declared before ops_, so it already exists when clockOr assigns it during ops_'s
// construction.
TMidiForm::TMidiForm(ui::ProgramContext& context, QWidget* screen, player::PlayerClock* clock)
    : QWidget(screen),
      context_(context),
      ops_(context.wide, context.engine, context.devices, context.dialogs, platform::services().midiOut(),
           clockOr(clock, ownClock_), *this) {
    build();
    if (screen && screen->layout()) screen->layout()->addWidget(this);
    // The list shows the MidiFile folder as it is when the page is made.
    const std::filesystem::path program =
        common::SelectFolder(context_.wide.shell, common::kProgramFolderRequest);
    ops_.Files = player::ListMidiFiles(program / common::kMidiFileFolder);
    {
        // Signals are blocked while rows are added, so filling the list never runs
        // MidiFileListBoxChange. Rows follow ops_.Files in order, so a row index is an index into
        // Files.
        const QSignalBlocker quiet(MidiFileListBox);
        for (const std::string& name : ops_.Files) MidiFileListBox->addItem(QString::fromStdString(name));
    }

    // The jingle comes before the splash closes; the setup page and this page are shown only after
    // it.
    PlayJingle(kStartJingle);  // while the start splash stands
    context_.navigator.CloseStartSplash();
    context_.moves.StartOnSetup();
    show();
    ops_.FirstRunHelp(context_.launcher);
    // Done last, after the first-run help, so the MidiFile folder is the current one when
    // start-up's first part ends.
    common::SelectFolder(context_.wide.shell, common::kMidiFileFolder);
}

TMidiForm::~TMidiForm() = default;

void TMidiForm::build() {
    setObjectName("MidiForm");
    setWindowTitle(player::kPlayerCaption);
    setFixedSize(378, 419);
    Frame = new QGroupBox(player::kPlayerCaption, this);
    Frame->setObjectName("MidiFormCaption");
    Frame->setGeometry(0, 0, 378, 419);

    // The page is a fixed 378 by 419 pixels; the frame covers it and the controls are placed
    // inside at set coordinates.
    Panel1 = new QLabel("Single Play                   ", Frame);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(8, 24, 362, 48);
    Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel1->setIndent(12);

    BitBtn3 = new QToolButton(Panel1);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    BitBtn3->setToolTip("Choose MIDI File");
    BitBtn3->setGeometry(230, 8, 56, 32);
    connect(BitBtn3, &QToolButton::clicked, this, [this] { BitBtn3Click(); });

    // The media player shows its Play button only.
    MediaPlayer1 = new QToolButton(Panel1);
    MediaPlayer1->setObjectName("MediaPlayer1");
    MediaPlayer1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    MediaPlayer1->setToolTip("Start Selected Midi File");
    MediaPlayer1->setGeometry(294, 8, 56, 32);
    // Stays disabled until the view enables it.
    MediaPlayer1->setEnabled(false);
    connect(MediaPlayer1, &QToolButton::clicked, this, [this] { MediaPlayer1Click(); });

    ProgressBar1 = new QProgressBar(Frame);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, player::kProgressRange);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(8, 80, 362, 18);

    BitBtn1 = new QPushButton("Auto Midi Play ", Frame);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setToolTip("Start Auto Play");
    BitBtn1->setGeometry(8, 106, 177, 32);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    BitBtn2 = new QPushButton("STOP Midi Play ", Frame);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setToolTip("Stop All Midi Play");
    BitBtn2->setGeometry(193, 106, 177, 32);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    MidiFileListBox = new QListWidget(Frame);
    MidiFileListBox->setObjectName("MidiFileListBox");
    MidiFileListBox->setToolTip("Midi Files");
    MidiFileListBox->setGeometry(8, 146, 362, 265);
    connect(MidiFileListBox, &QListWidget::currentRowChanged, this, [this] { MidiFileListBoxChange(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(player::kProgressIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(player::kAutoPlayPollMs);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    showView();  // both timers run from creation
}

void TMidiForm::showView() {
    const player::PlayerView& v = ops_.view;
    // Switching a running timer on leaves its rhythm alone.
    if (v.Timer1On != Timer1->isActive()) v.Timer1On ? Timer1->start() : Timer1->stop();
    if (v.Timer2On != Timer2->isActive()) v.Timer2On ? Timer2->start() : Timer2->stop();
    const QString caption = QString::fromStdString(v.Caption);
    setWindowTitle(caption);
    Frame->setTitle(FrameCaption(caption));
    // The maximum is at least 1, because a range of 0 to 0 makes QProgressBar show a busy
    // indicator. The value is clamped to the maximum: a position of 5000 with a maximum of 4000
    // shows 4000.
    ProgressBar1->setMaximum(std::max(1, progressValue(v.ProgressMax)));
    ProgressBar1->setValue(std::min(progressValue(v.ProgressPosition), ProgressBar1->maximum()));
    MediaPlayer1->setEnabled(v.PlayEnabled);
}

// A caption without the "MIDI PLAYER - " prefix is returned whole. Otherwise the path must fit the
// frame's width less the insets, 378 - 24 = 354 pixels on a frame of the page's size.
QString TMidiForm::FrameCaption(const QString& caption) const {
    // "MIDI PLAYER - " and a path: the path gives way from its start, the file name stays.
    const QString prefix = QString(player::kPlayerCaption) + " - ";
    const int width = Frame->width() - kFrameTitleInsets;
    if (!caption.startsWith(prefix)) return caption;
    return ui::ElideCaption(Frame->fontMetrics(), prefix, caption.mid(prefix.size()), width);
}

// Each handler below follows the same order: ops_ acts first, then showView, so the widgets show
// the state ops_ left.
void TMidiForm::StopPlayer() {
    ops_.StopPlayer();
    showView();
}

void TMidiForm::PlayJingle(int n) {
    ops_.PlayJingle(n);
    showView();
}

void TMidiForm::BitBtn1Click() {
    ops_.BitBtn1Click();
    showView();
}

void TMidiForm::BitBtn2Click() {
    ops_.BitBtn2Click();
    showView();
}

void TMidiForm::BitBtn3Click() {
    ops_.BitBtn3Click();
    showView();
}

void TMidiForm::MediaPlayer1Click() {
    ops_.MediaPlayer1Click();
    showView();
}

void TMidiForm::MidiFileListBoxChange() {
    ops_.MidiFileListBoxChange();
    showView();
}

// Runs every kProgressIntervalMs while the view keeps Timer1 on.
void TMidiForm::Timer1Timer() {
    ops_.Timer1Timer();
    showView();
}

// Runs every kAutoPlayPollMs while the view keeps Timer2 on; showView may stop either timer
// afterwards.
void TMidiForm::Timer2Timer() {
    ops_.Timer2Timer();
    showView();
}

}  // namespace player
