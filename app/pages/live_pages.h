#pragma once
// Live playing's listener over the program's page set: each call carried out on the pages that
// exist. User-interface thread.

#include "app/pages/pages.h"
#include "program/live_listener.h"

namespace app {

class LivePages final : public LiveListener {
  public:
    explicit LivePages(Pages& pages) : pages_(pages) {}

    void StartPlaying() override;
    void StopPlaying() override;
    void Panic() override;
    void ShowBeat(bool blue) override;
    void ShowPlayedNote(int key, int pitchClass, int velocity, int channel) override;
    void ShowCurrentInstrument(int program) override;
    void RestNoteButtons() override;
    void ResetBeatLights() override;
    void ShowDrumStep(int step) override;

  private:
    Pages& pages_;
};

}  // namespace app
