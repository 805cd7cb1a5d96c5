/*
 * Hosts the accompaniment widgets, passes each user action to OrchestraOps, and repaints from its
 * `controls` and the edit grid. Handlers that can change the grid call paint, those that change
 * only controls call paintControls, and a grid click repaints just one cell. Painting sets widgets
 * from code, so painting_ is raised meanwhile and every change handler a widget setter can trigger
 * returns early. The page also serves as the operations' OrchestraHost, forwarding Open and Save
 * to the navigator and resetting the bar caption at each stop.
 */
#include "accompaniment/pages/orchestra_form.h"

#include <QShowEvent>

#include "midifile/InstrumentNames.h"
#include "ui/palette.h"

namespace accompaniment {

namespace {

using accompaniment::GridIndex;

constexpr std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// Shadow, and any value the switch does not list, maps to the button shadow colour.
QColor inkColour(accompaniment::Ink ink) {
    switch (ink) {
        case accompaniment::Ink::Red:
            return ui::clRed;
        case accompaniment::Ink::Blue:
            return ui::clBlue;
        case accompaniment::Ink::Yellow:
            return ui::clYellow;
        case accompaniment::Ink::Navy:
            return ui::clNavy;
        case accompaniment::Ink::Shadow:
            break;
    }
    return ui::clBtnShadow;
}

// A button's caption colour, set only when it changes (a palette change restyles the button).
void setFontColour(QWidget* w, accompaniment::Ink ink) {
    const QColor c = inkColour(ink);
    if (w->palette().color(QPalette::ButtonText) == c) return;
    QPalette p = w->palette();
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// Writes only a different value, so a repaint that changes nothing leaves the widget alone.
void setIndex(QComboBox* b, int index) {
    if (b->currentIndex() != index) b->setCurrentIndex(index);
}

void setCaption(QLabel* l, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (l->text() != t) l->setText(t);
}

}  // namespace

// Widgets are built and their signals connected before the devices open and the parts reset, so
// the final paint finds every control in place.
TOrchestraForm::TOrchestraForm(OrchestraPageContext& context)
    : context_(context),
      ops_(context.wide, context.state, context.engine, context.drums, context.transport, context.dialogs,
           context.live.accompaniment().players, *this) {
    setObjectName("OrchestraForm");
    setWindowTitle("Quintora2");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(800, 581);

    buildParts();
    buildPen();
    buildGrid();
    buildBelowGrid();
    connectControls();

    // Input is opened, started and reset, then output is opened, all before ThruChannel is used
    // below.
    context_.devices.OpenMidiIn();
    context_.devices.StartMidiIn();
    context_.devices.ResetMidiIn();
    context_.devices.OpenMidiOut();
    // The THRU voice plays on the THRU channel that the configuration gave (read by the
    // device opens above), never on a fixed one.
    accompaniment::PartData& d = context_.state.live.parts;
    d.PartChannels[0] = d.ThruChannel;
    ops_.ResetOrchestra();
    // The THRU box shows the channel's low four bits as its 0..15 item index.
    ops_.controls.ThruBox = d.ThruChannel & 0x0F;
    d.ThruTranspose = 0;
    // The clipboard bar starts from UpDown1's default, 1.
    context_.state.orchestra.ClipboardBar = static_cast<std::int8_t>(ops_.controls.UpDown1);
    d.PartOctaveOffsets.fill(0);
    paint();
}

void TOrchestraForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    paint();
}

// A row or column off the grid gives kNoCell, which is returned as a null button.
QToolButton* TOrchestraForm::InstButton(int row, int column) const {
    const int i = GridIndex(row, column);
    return i == accompaniment::kNoCell ? nullptr : cells_[at(i)];
}

// --- Painting ---------------------------------------------------------------------------------

void TOrchestraForm::paint() {
    paintControls();
    paintGrid();
}

void TOrchestraForm::paintControls() {
    // The widget setters below emit change signals. While painting_ is set those handlers return
    // at once, so painting never feeds back into the operations.
    painting_ = true;
    const accompaniment::OrchestraControls& c = ops_.controls;
    for (std::size_t p = 0; p < 4; ++p) {
        setIndex(InstBox[p], c.InstBox[p]);
        setIndex(InstChan[p], c.InstChan[p]);
        setIndex(OctaveBox[p], c.OctaveBox[p]);
        PanBar[p]->setValue(c.PanBars[p]);
        PartVolume[p]->setValue(c.PartVolume[p]);
        PartLabel[p]->setColour(inkColour(c.LabelInk[p]));
    }
    for (std::size_t k = 0; k < 12; ++k) setFontColour(KeyBtn[k], c.KeyInk[k]);
    setFontColour(NullBtn, c.NullInk);
    setCaption(RangeNumber, c.RangeNumber);
    VolumeBar1->setValue(c.VolumeBar1);
    setCaption(VolumePanel, c.VolumePanel);
    DurationBar1->setValue(c.DurationBar1);
    setCaption(DurationPanel, c.DurationPanel);
    setIndex(ThruBox, c.ThruBox);
    setCaption(OctavePanel, c.OctavePanel);
    setCaption(Panel6, c.Panel6);
    setCaption(Panel5, c.Panel5);
    setCaption(CurrentInstrument, c.CurrentInstrument);
    WaltzPanel->setVisible(c.WaltzPanelVisible);
    painting_ = false;
}

// An index outside 0..kSteps - 1 paints nothing, which covers a grid click that wrote no cell.
// Caption and ink are changed only when different, while the tooltip is set every time.
void TOrchestraForm::paintCell(int index) {
    if (index < 0 || index >= accompaniment::kSteps) return;
    QToolButton* cell = cells_[at(index)];
    const std::int32_t note = context_.state.live.parts.GridNotes[at(index)];
    const QString caption = QString::fromStdString(accompaniment::CellCaption(note));
    if (cell->text() != caption) cell->setText(caption);
    cell->setToolTip(QString::fromStdString(accompaniment::CellHint(note)));
    setFontColour(cell, accompaniment::CellInk(note));
}

void TOrchestraForm::paintGrid() {
    // The cells always show the edit grid, the notes that the next cell click commits.
    for (int i = 0; i < accompaniment::kSteps; ++i) paintCell(i);
}

// --- Parts, refresh, NEW ----------------------------------------------------------------------

void TOrchestraForm::ResetOrchestra() {
    ops_.ResetOrchestra();
    paint();
}

void TOrchestraForm::RefreshOrchestraForm() {
    ops_.RefreshOrchestraData();
    paint();
}

void TOrchestraForm::ResetNoteButtonColours() {
    ops_.ResetNoteButtonColours();
    paintControls();
}

void TOrchestraForm::ResetPartLabelColours() {
    ops_.ResetPartLabelColours();
    paintControls();
}

void TOrchestraForm::ReselectCurrentPart() {
    ops_.ReselectCurrentPart();
    paint();
}

void TOrchestraForm::DrumStartButtonClick() {
    context_.navigator.StartDrums();
}

// The stop resets the key colours, so the controls are repainted.
void TOrchestraForm::DrumStopButtonClick() {
    ops_.StopAccompaniment();
    paintControls();
}

void TOrchestraForm::StopPlaying() {
    DrumStopButtonClick();
    context_.navigator.StopDrums();
}

// Label colours are reset before the save offer. NEW's data changes run only when Offer returns
// true, but the page is repainted either way.
void TOrchestraForm::NewAllClick() {
    ResetPartLabelColours();
    if (context_.save.Offer(this)) ops_.NewAllData();
    paint();
}

// Ignored while painting, so setting the box from code does not select the part again.
void TOrchestraForm::InstBoxChange(int voice) {
    if (painting_ || voice < 1 || voice > 4) return;
    ops_.InstBoxChange(voice, InstBox[at(voice - 1)]->currentIndex());
    paint();
}

void TOrchestraForm::LabelClick(int voice) {
    ops_.LabelClick(voice);
    paint();
}

void TOrchestraForm::InstChanChange(int voice) {
    if (painting_ || voice < 1 || voice > 4) return;
    ops_.InstChanChange(voice, InstChan[at(voice - 1)]->currentIndex());
    paintControls();
}

void TOrchestraForm::OctaveBoxChange(int part) {
    if (painting_ || part < 0 || part > 3) return;
    ops_.OctaveBoxChange(part, OctaveBox[at(part)]->currentIndex());
    paintControls();
}

// Nothing is repainted: the bar already shows the position, and a pan changes no other control.
void TOrchestraForm::PanBarChange(int voice) {
    if (painting_ || voice < 1 || voice > 4) return;
    ops_.PanBarChange(voice, PanBar[at(voice - 1)]->value());
}

// A full repaint is needed, since the spin selects the part again and reloads the edit grid.
void TOrchestraForm::PartVolumeChange(int part) {
    if (painting_ || part < 0 || part > 3) return;
    ops_.PartVolumeChange(part, PartVolume[at(part)]->value());
    paint();
}

void TOrchestraForm::ThruBoxChange() {
    if (painting_) return;
    ops_.ThruBoxChange(ThruBox->currentIndex());
    paintControls();
}

void TOrchestraForm::OctaveCSpinButtonUpClick() {
    ops_.OctaveUpClick();
    paintControls();
}
void TOrchestraForm::OctaveCSpinButtonDownClick() {
    ops_.OctaveDownClick();
    paintControls();
}
void TOrchestraForm::SplitCSpinButton1UpClick() {
    ops_.SplitUpClick();
    paintControls();
}
void TOrchestraForm::SplitCSpinButton1DownClick() {
    ops_.SplitDownClick();
    paintControls();
}

// --- Pen and grid -----------------------------------------------------------------------------

void TOrchestraForm::KeyBtnClick(int key) {
    ops_.KeyClick(key);
    paintControls();
}
void TOrchestraForm::KeyRangeUpClick() {
    ops_.KeyRangeUpClick();
    paintControls();
}
void TOrchestraForm::KeyRangeDownClick() {
    ops_.KeyRangeDownClick();
    paintControls();
}
void TOrchestraForm::NullBtnClick() {
    ops_.NullBtnClick();
    paintControls();
}

// The volume and duration bars go through the same painting_ guard as the boxes.
void TOrchestraForm::VolumeBar1Change() {
    if (painting_) return;
    ops_.VolumeBar1Change(VolumeBar1->value());
    paintControls();
}

void TOrchestraForm::DurationBar1Change() {
    if (painting_) return;
    ops_.DurationBar1Change(DurationBar1->value());
    paintControls();
}

// Only the written cell is repainted, using the index that GridCellClick returns.
void TOrchestraForm::InstButtonClick(int row, int column) {
    paintCell(ops_.GridCellClick(row, column));
}

// --- Clipboard, transposition ------------------------------------------------------------------

void TOrchestraForm::UpDown1Click(int by) {
    ops_.UpDown1Click(by);
    paintControls();
}
// Copying changes nothing shown, so nothing is repainted.
void TOrchestraForm::COPYClick() {
    ops_.CopyClick();
}
// Paste, undo and transposition repaint only when they succeed; a refusal leaves the page as it
// was.
void TOrchestraForm::PASTE1Click() {
    if (ops_.PasteClick()) paint();
}
void TOrchestraForm::CLEARClick() {
    ops_.ClearClick();
    paint();
}
void TOrchestraForm::UNDOClick() {
    if (ops_.UndoClick()) paint();
}
void TOrchestraForm::TransposeupClick() {
    if (ops_.TransposeClick(+1)) paint();
}
void TOrchestraForm::TrannsposedownClick() {
    if (ops_.TransposeClick(-1)) paint();
}

// --- Files and pages --------------------------------------------------------------------------

void TOrchestraForm::SaveBtnClick() {
    // Saving changes no cell, so only the controls are repainted.
    ops_.SaveBtnClick();
    paintControls();
}

// Open and merge repaint fully whether or not a file was read, since both stop playing.
void TOrchestraForm::OpenBtnClick() {
    ops_.OpenBtnClick();
    paint();
}

void TOrchestraForm::MergeDrumsButtonClick() {
    ops_.MergeDrumsClick();
    paint();
}

void TOrchestraForm::MainButtonClick() {
    context_.moves.AccompanimentToSetup();
}

void TOrchestraForm::DRUMTABClick() {
    context_.moves.AccompanimentToDrumTab();
}

// Playing is stopped before the import runs.
void TOrchestraForm::MidiExtractClick() {
    StopPlaying();
    context_.navigator.ImportFromMidi();
}

// Reached through OrchestraHost after every stop of the page.
void TOrchestraForm::PageStopped() {
    WhichBar->setText("0");
}

// --- What live playing shows -----------------------------------------------------------------

void TOrchestraForm::ShowBeat(bool blue) {
    BeatIndicator->setColour(blue ? ui::clBlue : ui::clYellow);
}

// Out-of-range programs are ignored. The name goes into `controls` as well as the label, so a
// later paintControls keeps it instead of restoring an older caption.
void TOrchestraForm::ShowCurrentInstrument(int program) {
    if (program >= 0 && program < 128) {
        ops_.controls.CurrentInstrument = midifile::GMInstrumentNames[program];
        CurrentInstrument->setText(midifile::GMInstrumentNames[program]);
    }
}

}  // namespace accompaniment
