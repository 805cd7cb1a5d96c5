#pragma once
// The accompaniment page ("COMBO"): the 8 x 32 note grid of the part being edited and the
// controls around it: per part an instrument, channel and octave box, a pan bar, a volume
// spin and a label that selects the part; the pen (key buttons, key range, Null, the volume
// and duration bars); the THRU channel and octave, the split point; the bar clipboard of notes,
// transposition, start and stop, NEW, the page's Save, Open and MERGE DRUMS and the buttons to
// the other pages. The logic lives in OrchestraOps; the page forwards the user's actions and
// paints. Live playing (program/live_playing.h) shows its beat and the keyboard's instrument here
// and asks the page to stop.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <array>

#include "accompaniment/orchestra/orchestra_ops.h"
#include "accompaniment/pages/orchestra_page_context.h"
#include "ui/colour_panel.h"
#include "ui/path_label.h"
#include "ui/program_context.h"

namespace accompaniment {

class TOrchestraForm : public QWidget, private OrchestraHost {
  public:
    // Opens the MIDI devices and resets the parts.
    explicit TOrchestraForm(OrchestraPageContext& context);

    // Transport and NEW. StopPlaying: the page's stop, then the drum tab's.
    void DrumStartButtonClick();
    void DrumStopButtonClick();
    void StopPlaying();
    void NewAllClick();
    // The parts' defaults (the arrangement reader runs it before reading), shown.
    void ResetOrchestra();
    // Redraws the page from the part data (see OrchestraOps::RefreshOrchestraData).
    void RefreshOrchestraForm();
    void ResetNoteButtonColours();
    void ResetPartLabelColours();
    void ReselectCurrentPart();

    // The parts (voice 1 piano .. 4 bass; part 0 piano .. 3 bass).
    void InstBoxChange(int voice);
    void LabelClick(int voice);
    void InstChanChange(int voice);
    void OctaveBoxChange(int part);
    void PanBarChange(int voice);
    void PartVolumeChange(int part);
    // THRU, split point.
    void ThruBoxChange();
    void OctaveCSpinButtonUpClick();
    void OctaveCSpinButtonDownClick();
    void SplitCSpinButton1UpClick();
    void SplitCSpinButton1DownClick();
    // The pen and the grid (key 1 = A .. 12 = G#; cell row 1..8, column 1..32).
    void KeyBtnClick(int key);
    void KeyRangeUpClick();
    void KeyRangeDownClick();
    void NullBtnClick();
    void VolumeBar1Change();
    void DurationBar1Change();
    void InstButtonClick(int row, int column);
    // Bar clipboard, transposition.
    void UpDown1Click(int by);
    void COPYClick();
    void PASTE1Click();
    void CLEARClick();
    void UNDOClick();
    void TransposeupClick();
    void TrannsposedownClick();
    // Files and pages.
    void SaveBtnClick();
    void OpenBtnClick();
    void MergeDrumsButtonClick();
    void MainButtonClick();
    void DRUMTABClick();
    void MidiExtractClick();

    accompaniment::OrchestraOps& ops() { return ops_; }
    // Cell (row 1..8, column 1..32).
    QToolButton* InstButton(int row, int column) const;

    // What live playing shows here: the beat light blue or yellow, and the caption of the
    // instrument last chosen on the keyboard (0..127).
    void ShowBeat(bool blue);
    void ShowCurrentInstrument(int program);

    // By part (piano, strings, brass, bass): InstBox1..4, InstChan1..4, PianoOctaveBox ..
    // BassOctaveBox, PanBar1..4, the labels Label1, Label3, Label4, Label2 and the volume spins.
    std::array<QComboBox*, 4> InstBox{};
    std::array<QComboBox*, 4> InstChan{};
    std::array<QComboBox*, 4> OctaveBox{};
    std::array<QSlider*, 4> PanBar{};
    std::array<ui::ColourPanel*, 4> PartLabel{};
    std::array<QSpinBox*, 4> PartVolume{};
    std::array<QPushButton*, 12> KeyBtn{};  // ABtn .. GSBtn
    QToolButton* KeyRangeUp;
    QToolButton* KeyRangeDown;
    QLabel* RangeNumber;
    QPushButton* NullBtn;
    QSlider* VolumeBar1;
    QLabel* VolumePanel;
    QSlider* DurationBar1;
    QLabel* DurationPanel;
    QComboBox* ThruBox;
    QToolButton* OctaveUp;
    QToolButton* OctaveDown;
    QLabel* OctavePanel;
    QToolButton* SplitUp;
    QToolButton* SplitDown;
    QLabel* Panel6;
    QToolButton* UpDown1Up;
    QToolButton* UpDown1Down;
    QLabel* Panel5;
    QToolButton* COPY;
    QToolButton* PASTE1;
    QToolButton* CLEAR;
    QToolButton* UNDO;
    QPushButton* Transposeup;
    QPushButton* Trannsposedown;
    QToolButton* DrumStartButton;
    QToolButton* DrumStopButton;
    QPushButton* MainButton;
    QPushButton* NewAll;
    QPushButton* DRUMTAB;
    QPushButton* MidiExtract;
    QToolButton* MergeDrumsButton;
    QToolButton* SaveBtn;
    QToolButton* OpenBtn;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    ui::ColourPanel* BeatIndicator;
    QLabel* WhichBar;
    QLabel* CurrentInstrument;
    ui::PathLabel* FileNamePanel;  // the whole path; shows what fits, the file name kept
    ui::ColourPanel* WaltzPanel;

  protected:
    // The page repaints from the shared data whenever it is shown.
    void showEvent(QShowEvent* event) override;
    OrchestraPageContext& context_;

  private:
    // OrchestraHost: the setup page's Open and Save; the bar caption back to "0" at a stop.
    bool OpenArrangement() override { return context_.navigator.OpenArrangement(); }
    bool SaveArrangement() override { return context_.navigator.SaveArrangement(); }
    void PageStopped() override;
    void buildParts();
    void buildPen();
    void buildGrid();
    void buildBelowGrid();
    void connectControls();
    // Every control from `controls` and the state; the grid's cells from the edit grid.
    void paint();
    void paintControls();
    void paintGrid();
    void paintCell(int index);

    accompaniment::OrchestraOps ops_;
    std::array<QToolButton*, 256> cells_{};  // by grid index
    bool painting_ = false;                  // controls set from code run no change handler
};

}  // namespace accompaniment
