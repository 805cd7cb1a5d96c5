#pragma once
// What live playing tells the pages and asks of them: its one way up. The program hands one to
// LivePlaying at construction, an object that carries each call out on the pages that exist
// (a call for a page not made, or already released, does nothing). User-interface thread.

namespace app {

class LiveListener {
  public:
    virtual ~LiveListener() = default;
    // The chord follower's start of playing: the accompaniment page's start (the transport's).
    virtual void StartPlaying() = 0;
    // The chord follower's stop: the accompaniment page's stop, then the drum tab's.
    virtual void StopPlaying() = 0;
    // The setup page's PANIC: the accompaniment's, and after every stop of the engine.
    virtual void Panic() = 0;
    // The accompaniment page's beat light: blue or yellow.
    virtual void ShowBeat(bool blue) = 0;
    // The note display: the key number, and the key lit by class, velocity, channel.
    virtual void ShowPlayedNote(int key, int pitchClass, int velocity, int channel) = 0;
    // The accompaniment page's caption of the instrument last chosen on the keyboard (0..127).
    virtual void ShowCurrentInstrument(int program) = 0;
    // The transport starts: the accompaniment page's note buttons to rest and its bar caption
    // "0"; then, the output open, the drum tab's beat lights to rest.
    virtual void RestNoteButtons() = 0;
    virtual void ResetBeatLights() = 0;
    // The engine played `step` (0..255): the position lights move, before the accompaniment's
    // tick for that step runs.
    virtual void ShowDrumStep(int step) = 0;
};

}  // namespace app
