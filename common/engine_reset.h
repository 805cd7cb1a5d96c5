#pragma once
// The reset burst through the engine: data-only packets and a System Reset; the output layer
// sends only the reset, and only while the engine's output is open. A fresh output device (the
// setup page's output choice) and the media player's start both send it. User-interface thread
// only.

#include "common/engine_link.h"

namespace common {

inline void SendResetBurst(EngineLink& engine) {
    for (int first : {121, 255, 127, 125}) engine.ShortMidiMsg(first, 0, 0);
}

}  // namespace common
