/*
 * Turns the drum tab's transport controls into engine settings: each method updates the shared
 * drum or transport state, copies the value into the engine parameter block and sends it. Start
 * and Stop also order the MIDI device and playing-listener calls around the engine call.
 */
#include "drums/transport.h"

#include <algorithm>

namespace drums {

Transport::Transport(DrumState& drums, TransportState& transport, common::EngineParams& params,
                     common::EngineLink& engine, common::MidiDevices& devices, DrumOps& ops,
                     PlayingListener& playing)
    : drums_(drums),
      transport_(transport),
      params_(params),
      engine_(engine),
      devices_(devices),
      ops_(ops),
      playing_(playing) {}

void Transport::Start(HWND window) {
    ops_.ParkEngineCell();
    playing_.PlayStarting();
    devices_.OpenMidiOut();
    engine_.MidiPanic();
    playing_.ResetBeatLights();
    transport_.DrumTabWindow = window;
    engine_.MessagePost(window);
    common::SendCommand(engine_, params_, common::CmdStart);
    playing_.PlayStarted();
}

void Transport::Stop() {
    playing_.PlayStopping();
    ops_.StopEngine();
    engine_.MidiPanic();
    devices_.RestartMidiIn();
    // The output stays open: THRU keys, pans and program changes still reach it while stopped.
    // A device chosen meanwhile is taken here.
    devices_.ReopenMidiOut();
}

void Transport::SetTempo(int tempo) {
    // For example, 300 becomes 250 and 0 becomes 20, and the drum state and the engine get the
    // same value.
    tempo = std::clamp(tempo, 20, 250);
    drums_.TempoValue = tempo;
    params_.Tempo = tempo;
    common::SendParams(engine_, params_);
}

void Transport::SetBars(int position) {
    // Position 350 gives 3 bars, and 950 gives 9, clamped to 8. The bar count itself is the
    // command byte, which the engine reads as a loop length.
    drums_.Bars = static_cast<std::int8_t>(std::clamp(position / 100, 1, 8));
    common::SendCommand(engine_, params_, static_cast<std::uint8_t>(drums_.Bars));
}

void Transport::ToggleMeter() {
    DrumState& d = drums_;
    d.MeterSign = static_cast<std::int8_t>(-d.MeterSign);
    // A positive sign means waltz, so Aux is 0, which the engine turns into waltz on.
    d.WaltzMode = d.MeterSign > 0 ? 1 : 0;
    params_.Aux = d.MeterSign > 0 ? 0 : 1;
    common::SendCommand(engine_, params_, common::CmdMeter);
}

std::string Transport::ToggleQuantise() {
    std::int8_t& q = transport_.QuantiseState;
    q = static_cast<std::int8_t>(-q);
    common::SendCommand(engine_, params_, q > 0 ? common::CmdStrictTiming : common::CmdJitterTiming);
    return QuantiseCaption(q);
}

void Transport::SetDrumPan(int drum, int pan) {
    if (drum < 0 || drum >= kPanCount) return;
    pan = std::clamp(pan, 0, 127);
    drums_.DrumPans[static_cast<std::size_t>(drum)] = pan;
    common::EngineParams& p = params_;
    p.Aux = static_cast<std::uint8_t>(pan);
    p.Drum = static_cast<std::uint8_t>(drum);
    // The engine writes CellValue into its grid with each command, so the stored cell at Step and
    // Drum is sent back unchanged.
    p.CellValue = CellByte(drums_.DrumPattern[p.Step][p.Drum]);
    common::SendCommand(engine_, p, common::CmdDrumPan);
}

}  // namespace drums
