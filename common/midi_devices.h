#pragma once
// The two MIDI devices: the output, which belongs to the engine and is opened and closed by its
// commands, and the input, which the program opens itself with live playing's window as the
// receiver of its messages. Every open first re-reads the configuration file.
//
// An output device the configuration names that is not there (a port unplugged or removed since
// it was chosen) is said once in a box, and the built-in synth plays in its place: MidiOutDevice
// holds the device in use, MissingOutDevice the user's choice, which the configuration keeps
// until the user picks another. The choice is taken up again as soon as an open finds it back.
// Without a configuration (a first run) the device set for the run is taken as it stands.
//
// An output port whose server goes away while it is open (the output registry tells, from JACK's
// shutdown notice or from the first send that fails) is let go at once on the user-interface
// thread, whatever plays: the output is closed and opened again, which names the port that is
// gone in the same box and plays the synth in its place (or, when the server is already back,
// opens the port afresh there). An open finds a missing device again by itself, and the output
// follows at once: when the output is open on a port found missing since, or on the synth in
// place of a port found back since, the open closes it and opens it on the device to play on now.
//
// Failures: an input that does not open gives an exclamation beep only (the program runs on
// without a keyboard); failing close, reset, start and stop give a stop beep and an "ERROR"
// box. User-interface thread only.

#include "common/engine_link.h"
#include "common/program_wide.h"
#include "platform/dialogs.h"
#include "platform/midi_in.h"
#include "platform/midi_out.h"
#include "platform/window_queue.h"

namespace common {

class MidiDevices final : private platform::WindowProc {
  public:
    // Listens to `outputs` for ports that go away, through a window of the platform's queue.
    MidiDevices(ProgramWide& state, std::int32_t& thruChannel, EngineLink& engine,
                platform::DialogService& dialogs, platform::MidiInRegistry& inputs,
                platform::MidiOutRegistry& outputs);
    ~MidiDevices() override;
    MidiDevices(const MidiDevices&) = delete;
    MidiDevices& operator=(const MidiDevices&) = delete;

    // The window that receives the input's messages (live playing's).
    void setInputWindow(HWND window) { inputWindow_ = window; }

    // ReadConfig; when the output is closed, CmdOpenOut. An open output is left as it is, unless
    // a device was found missing or back since it opened (see above).
    void OpenMidiOut();
    void CloseMidiOut();
    // Leaves the output open on the device the configuration names now: CloseMidiOut and
    // OpenMidiOut when that device is another than the one open (or none is open).
    void ReopenMidiOut();
    // A device of an open output port went away (posted by the output registry's notice): the
    // open output is closed and opened again (see above). Nothing while the output is closed: its
    // next open makes a port afresh anyway.
    void OutputLost();
    // The output device to play on now (-1 the built-in synth): the one the configuration
    // named at the last open, or the synth in its place while that one is missing (checked
    // again here). For the media player, which opens the output itself; the current folder
    // stays as it is.
    int OutputDevice();
    void OpenMidiIn();
    void CloseMidiIn();
    void ResetMidiIn();
    void StartMidiIn();
    void StopMidiIn();
    // Stop, close, open, reset, start: a device chosen meanwhile takes effect here.
    void RestartMidiIn();

  private:
    void windowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void report(platform::MMRESULT result, const char* text);
    // ReadConfig, then the output device checked when a configuration names it.
    void readConfig();
    // MidiOutDevice := the chosen device when it is listed, else the synth in its place.
    void TakeAvailableOutput();

    ProgramWide& state_;
    std::int32_t& thruChannel_;  // the configuration also holds the THRU channel
    EngineLink& engine_;
    platform::DialogService& dialogs_;
    platform::MidiInRegistry& inputs_;
    platform::MidiOutRegistry& outputs_;
    HWND inputWindow_ = nullptr;
    HWND window_ = nullptr;     // receives the output registry's notices of lost ports
    bool missingSaid_ = false;  // the missing output device has been named
    decltype(EngineParams::MidiOutDevice) openedDevice_{};  // the device the output was last opened on
    bool openedStandIn_ = false;                            // that device stood in for a missing one
};

}  // namespace common
