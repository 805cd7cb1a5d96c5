/*
 * Holds the accompaniment page's part logic, working on the page's control values and the shared
 * part data. Handlers check their input, mark the arrangement modified and, depending on the
 * handler, stop playing before they write. SelectPart loads the edit grid from a part's step table
 * and runs RefreshOrchestraData. That refresh rewrites every cell, mirrors the data into the
 * boxes, and sends the THRU program and every pan. Per-voice data arrays are indexed by voice 1..4
 * directly, with entry 0 the THRU voice, while the `controls` arrays take voice - 1.
 */
#include "accompaniment/orchestra/orchestra_ops.h"

#include <algorithm>

#include "common/config_file.h"
#include "midifile/InstrumentNames.h"

namespace accompaniment {

using accompaniment::PartData;

namespace {

// Converts an already checked int index to the size_t subscript that std::array takes.
constexpr std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

}  // namespace

OrchestraControls::OrchestraControls() {
    KeyInk.fill(Ink::Red);
}

// Values outside 0..9 are clamped first. Doubling and adding 9, half of 18, before the division
// makes it round. Value 5 gives 1279 / 18 = 71, where 5 x 127 / 9 is 70.56, and value 9 gives 2295
// / 18 = 127.
std::int32_t SpinVelocity(int value) {
    value = std::clamp(value, 0, 9);
    return (value * 127 * 2 + 9) / 18;  // value x 127 / 9, rounded to the nearest
}

// OrchestraTargets is copied, but it holds only references, so the copy still reaches the
// program's shared drums, live and page state.
OrchestraOps::OrchestraOps(common::ProgramWide& wide, OrchestraTargets state, common::EngineLink& engine,
                           drums::DrumOps& drums, drums::Transport& transport,
                           platform::DialogService& dialogs, accompaniment::PartPlayers& players,
                           OrchestraHost& host)
    : wide_(wide),
      state_(state),
      engine_(engine),
      drums_(drums),
      transport_(transport),
      dialogs_(dialogs),
      players_(players),
      host_(host) {
    ResetNoteButtonColours();
}

// Only Channel is put back after the send; Aux is left holding the pan just sent.
void OrchestraOps::SendPartPan(std::uint8_t channel, std::uint8_t pan) {
    common::EngineParams& p = wide_.Engine;
    const std::uint8_t userChannel = p.Channel;
    p.Aux = pan;
    p.Channel = channel;
    common::SendCommand(engine_, p, common::CmdPan);
    // The setup page's channel is the user's; a pan send must not take it over.
    p.Channel = userChannel;
}

void OrchestraOps::ResetOrchestra() {
    PartData& d = state_.live.parts;
    accompaniment::ResetOrchestraData(d);
    state_.live.input.ThruProgramIndex = 0;
    engine_.ShortMidiMsg(0x40 + (d.ThruChannel & 0x0F), 0, 0);
    controls.VolumePanel = std::to_string(controls.VolumeBar1 * 100 / 127);
    RefreshOrchestraData();
}

// Voice v reads data index v and writes box index v - 1. Clamping keeps a damaged value within the
// boxes' item ranges, 0..128 for instruments and 0..15 for channels.
void OrchestraOps::showBoxes() {
    const PartData& d = state_.live.parts;
    for (int v = 1; v <= accompaniment::kParts; ++v) {
        controls.InstBox[at(v - 1)] = std::clamp(d.PartPrograms[at(v)], 0, 128);
        controls.InstChan[at(v - 1)] = std::clamp(d.PartChannels[at(v)], 0, 15);
    }
}

void OrchestraOps::RefreshOrchestraData() {
    PartData& d = state_.live.parts;
    OrchestraPageState& o = state_.orchestra;
    // Every cell is written again from its own note, which also gives it the bars' velocity
    // and duration and commits the grid after each cell. The cell's note goes in directly: the
    // pen keeps the note the player chose for the next click.
    const bool loading = state_.LoadingArrangement != 0;
    for (int row = 1; row <= accompaniment::kGridRows; ++row)
        for (int column = 1; column <= accompaniment::kGridColumns; ++column) {
            o.GridCellCode = accompaniment::GridCellCode(row, column);
            const std::int32_t note = d.GridNotes[at(accompaniment::GridIndex(row, column))];
            // The cells take the volume bar's value as it stands now; the bar goes to 64 only
            // after this loop.
            accompaniment::UpdateGridCell(d, o.GridCellCode, note, controls.VolumeBar1, controls.DurationBar1,
                                          loading);
        }
    showBoxes();
    controls.VolumeBar1 = 64;
    controls.VolumePanel = std::to_string(controls.VolumeBar1 * 100 / 127);
    ResetNoteButtonColours();
    controls.WaltzPanelVisible = state_.drums.MeterSign == 1;
    controls.OctavePanel = std::to_string(d.ThruOctave);
    accompaniment::SetThruOctave(d, d.ThruOctave);
    // Unlike the voice-indexed arrays, the octave boxes and PartOctaveOffsets are both indexed by
    // 0-based part.
    for (int p = 0; p < accompaniment::kParts; ++p)
        controls.OctaveBox[at(p)] =
            accompaniment::OctaveOffsetToIndex(static_cast<std::int8_t>(d.PartOctaveOffsets[at(p)]));
    // A THRU program outside the table (only a damaged file can hold one) names no instrument
    // and is not sent.
    const int program = d.ThruProgram;
    const int thru = d.ThruChannel & 0x0F;
    if (program >= 0 && program < 128) {
        controls.CurrentInstrument = midifile::GMInstrumentNames[program];
        engine_.ShortMidiMsg(0x40 + thru, program, 0);
    } else {
        controls.CurrentInstrument.clear();
    }
    // Entry 0 is the THRU voice, whose pan is always 64; voices 1..4 follow with their stored pans
    // clamped to 0..127.
    SendPartPan(static_cast<std::uint8_t>(d.PartChannels[0] & 0x0F), 64);
    for (std::size_t v = 1; v <= accompaniment::kParts; ++v)
        SendPartPan(static_cast<std::uint8_t>(d.PartChannels[v] & 0x0F),
                    static_cast<std::uint8_t>(std::clamp(d.PartPans[v], 0, 127)));
}

// These values are set before ResetOrchestra, so its refresh writes every cell with the duration
// bar's 50. The parts are emptied last.
void OrchestraOps::NewAllData() {
    PartData& d = state_.live.parts;
    d.SplitPoint = 54;
    controls.Panel6 = "54";
    d.PartPans.fill(64);
    for (std::size_t i = 0; i < accompaniment::kSteps; ++i) d.GridDurations[i] = 0;
    controls.PanBars = {64, 64, 64, 64};
    controls.DurationBar1 = 50;
    controls.DurationPanel = "50";  // the panel shows what the bar gives, whoever moved it
    ResetOrchestra();
    ClearParts();
}

// Sounding notes are released before the step tables are emptied.
void OrchestraOps::ClearParts() {
    players_.ReleaseSounding();
    accompaniment::ClearPartSteps(state_.live.parts);
}

// The host is told last, after the players are silenced and the drum engine is stopped.
void OrchestraOps::StopAccompaniment() {
    players_.Silence();
    ResetNoteButtonColours();
    drums_.StopEngine();
    host_.PageStopped();
}

void OrchestraOps::StopBoth() {
    StopAccompaniment();
    transport_.Stop();
}

// The item goes into the box first, because SelectPart takes the part's program from the box.
void OrchestraOps::InstBoxChange(int voice, int item) {
    if (voice < 1 || voice > accompaniment::kParts) return;
    controls.InstBox[at(voice - 1)] = std::clamp(item, 0, 128);
    SelectPart(voice);
}

// The part's notes and durations go into the edit grid directly, while its velocities are set
// aside in SavedVelocities so they can be written back after the refresh.
void OrchestraOps::SelectPart(int voice) {
    if (voice < 1 || voice > accompaniment::kParts) return;
    PartData& d = state_.live.parts;
    OrchestraPageState& o = state_.orchestra;
    // During an arrangement load, selecting a part is part of the read and is not counted as an
    // edit.
    if (state_.LoadingArrangement == 0) state_.drums.Modified = 1;
    d.CurrentPart = voice;
    // A set SkipGridRefresh means a volume spin is running this call. With either that flag or
    // KeepPlaying set, playing goes on.
    if (o.KeepPlaying == 0 && o.SkipGridRefresh == 0) StopBoth();
    d.PartPrograms[at(voice)] = controls.InstBox[at(voice - 1)];
    ResetPartLabelColours();
    controls.LabelInk[at(voice - 1)] = Ink::Red;
    auto& table = d.PartSteps[at(voice - 1)];
    for (std::size_t s = 0; s < accompaniment::kSteps; ++s) {
        d.GridNotes[s] = table[s].note;
        o.SavedVelocities[s] = table[s].velocity;
        d.GridDurations[s] = table[s].duration;
    }
    if (o.SkipGridRefresh == 0) {
        RefreshOrchestraData();
        o.KeepPlaying = 0;
        // The refresh gave every entry the volume bar's velocity; the part keeps its own.
        for (std::size_t s = 0; s < accompaniment::kSteps; ++s) table[s].velocity = o.SavedVelocities[s];
    }
    // SkipGridRefresh lasts for one call only; KeepPlaying is cleared only when the refresh ran.
    o.SkipGridRefresh = 0;
}

void OrchestraOps::LabelClick(int voice) {
    // Looking at a part is no edit: whatever the selector marks, Modified stays as it was.
    const std::uint8_t kept = state_.drums.Modified;
    SelectPart(voice);
    state_.drums.Modified = kept;
}

void OrchestraOps::ReselectCurrentPart() {
    SelectPart(state_.live.parts.CurrentPart);
}

// Input is checked before Modified is set or playing stops, so a refused item changes nothing.
void OrchestraOps::InstChanChange(int voice, int item) {
    if (voice < 1 || voice > accompaniment::kParts || item < 0 || item > 15) return;
    state_.drums.Modified = 1;
    StopBoth();
    state_.live.parts.PartChannels[at(voice)] = item;
    controls.InstChan[at(voice - 1)] = item;
}

// Here part is 0-based (0..3), and item is the octave box index 0..4.
void OrchestraOps::OctaveBoxChange(int part, int item) {
    if (part < 0 || part >= accompaniment::kParts || item < 0 || item > 4) return;
    state_.drums.Modified = 1;
    StopBoth();
    accompaniment::SetPartOctave(state_.live.parts, part, item);
    controls.OctaveBox[at(part)] = item;
}

// Out-of-range positions are clamped rather than refused, and the pan goes out at once while
// playing continues.
void OrchestraOps::PanBarChange(int voice, int position) {
    if (voice < 1 || voice > accompaniment::kParts) return;
    PartData& d = state_.live.parts;
    position = std::clamp(position, 0, 127);
    state_.drums.Modified = 1;
    controls.PanBars[at(voice - 1)] = position;
    d.PartPans[at(voice)] = position;
    SendPartPan(static_cast<std::uint8_t>(d.PartChannels[at(voice)] & 0x0F),
                static_cast<std::uint8_t>(position));
}

// Every step, rests included, takes the same velocity: 9 gives 127 and 0 gives 0. SkipGridRefresh
// then makes SelectPart load the grid without stopping or refreshing, so these velocities are
// kept.
void OrchestraOps::PartVolumeChange(int part, int value) {
    if (part < 0 || part >= accompaniment::kParts) return;
    value = std::clamp(value, 0, 9);
    controls.PartVolume[at(part)] = value;
    state_.orchestra.SkipGridRefresh = 1;
    auto& table = state_.live.parts.PartSteps[at(part)];
    for (std::size_t s = 0; s < accompaniment::kSteps; ++s) table[s].velocity = SpinVelocity(value);
    SelectPart(part + 1);
}

// PartChannels[0] mirrors ThruChannel, and the refresh sends the THRU voice's pan on that channel.
void OrchestraOps::ThruBoxChange(int item) {
    if (item < 0 || item > 15) return;
    PartData& d = state_.live.parts;
    state_.drums.Modified = 1;
    d.ThruChannel = item;
    d.PartChannels[0] = item;
    controls.ThruBox = item;
    // Every reopen of the devices reads the configuration: it must find this channel there.
    common::WriteConfig(wide_, state_.live.parts.ThruChannel);
}

// ThruOctave stays within -2..2. From 2, +1 gives 3, which is clamped back to 2, and the function
// returns before SetThruOctave and the caption. Modified is set either way.
void OrchestraOps::changeOctave(int by) {
    state_.drums.Modified = 1;
    PartData& d = state_.live.parts;
    const int next = d.ThruOctave + by;
    if (next > 2 || next < -2) {
        d.ThruOctave = std::clamp(next, -2, 2);
        return;
    }
    d.ThruOctave = next;
    accompaniment::SetThruOctave(d, d.ThruOctave);
    controls.OctavePanel = std::to_string(d.ThruOctave);
}

// The split point stays within 48..84: from 84, +1 stays 84, and the caption is still rewritten.
void OrchestraOps::changeSplit(int by) {
    state_.drums.Modified = 1;
    PartData& d = state_.live.parts;
    d.SplitPoint = std::clamp(d.SplitPoint + by, 48, 84);
    controls.Panel6 = std::to_string(d.SplitPoint);
}

void OrchestraOps::OctaveUpClick() {
    changeOctave(+1);
}
void OrchestraOps::OctaveDownClick() {
    changeOctave(-1);
}
void OrchestraOps::SplitUpClick() {
    changeSplit(+1);
}
void OrchestraOps::SplitDownClick() {
    changeSplit(-1);
}

}  // namespace accompaniment
