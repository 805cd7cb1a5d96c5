#pragma once
// The live accompaniment beside the drums keeps its own flags about playing (whether it runs, an
// end asked for, the players' silence), which the drums do not see. The transport and the drum
// operations say where playing starts and stops; the program links these to the accompaniment
// and, through it, to the pages' lights and the setup page's PANIC. User-interface thread only.

namespace drums {

class PlayingListener {
  public:
    virtual ~PlayingListener() = default;
    // A start, before the output's opening: the accompaniment's flags, then the accompaniment
    // page's note buttons to rest and its bar caption "0".
    virtual void PlayStarting() = 0;
    // A start, the output open and silenced, before the engine is handed the step window: the
    // drum tab's beat lights back to rest.
    virtual void ResetBeatLights() = 0;
    // The engine has been told to start.
    virtual void PlayStarted() = 0;
    // A stop, before the engine hears of it.
    virtual void PlayStopping() = 0;
    // The engine stopped with its panic, whoever stopped it: the accompaniment's flags, then the
    // setup page's PANIC.
    virtual void EngineStopped() = 0;
};

}  // namespace drums
