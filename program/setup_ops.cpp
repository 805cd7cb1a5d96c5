/*
 * Device boxes are listed from the platform registries into DeviceItems, which keeps each item's
 * own device number, so a pick reaches the right device even after a skipped one. Picks change the
 * shared Engine block, send it to the engine and, for devices, write the configuration.
 * SetupPageOps runs the page's buttons in a fixed order against the devices, the engine and
 * SetupHost, and leaves the result in view. The box-change handlers read the lists that MIDI IN
 * and MIDI OUT last made, so a pick before any listing finds no device and returns false.
 */
#include "program/setup_ops.h"

#include "common/config_file.h"
#include "common/engine_reset.h"
#include "common/folders.h"
#include "platform/services.h"

namespace app {

void DeviceItems::add(int device, std::string name) {
    // Items keep the order of the calls; a repeated device is not checked, and itemOf then finds
    // the first.
    items_.push_back({device, std::move(name)});
}

std::vector<std::string> DeviceItems::names() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const Item& i : items_) out.push_back(i.name);
    return out;
}

std::optional<int> DeviceItems::deviceAt(int item) const {
    // Both -1 and an index at or past size() give none: with three items, item 3 is none.
    if (item < 0 || item >= size()) return std::nullopt;
    return items_[static_cast<std::size_t>(item)].device;
}

int DeviceItems::itemOf(int device) const {
    for (int i = 0; i < size(); ++i)
        if (items_[static_cast<std::size_t>(i)].device == device) return i;
    return -1;
}

namespace {

template <class Registry>
void listInto(DeviceItems& items, Registry& registry, int first, unsigned count,
              const DeviceFailure& failed) {
    // For outputs first is MIDI_MAPPER (-1), so with count 2 the devices tried are -1, 0 and 1,
    // and with count 0 the synth is still tried. For inputs first is 0, and count 0 tries nothing.
    for (int device = first; device < static_cast<int>(count); ++device) {
        std::string name;
        const platform::MMRESULT r = registry.getDevCaps(device, name);
        if (r != platform::MMSYSERR_NOERROR) {
            // A failed device is reported and skipped; the next keeps its number, so if device 0
            // fails, item 0 stands for device 1.
            if (failed) failed(r);
            continue;
        }
        items.add(device, std::move(name));
    }
}

}  // namespace

DeviceItems ListMidiInDevices(platform::MidiInRegistry& inputs, unsigned count, const DeviceFailure& failed) {
    DeviceItems items;
    listInto(items, inputs, 0, count, failed);
    return items;
}

DeviceItems ListMidiOutDevices(platform::MidiOutRegistry& outputs, unsigned count,
                               const DeviceFailure& failed) {
    DeviceItems items;
    listInto(items, outputs, platform::MIDI_MAPPER, count, failed);
    return items;
}

bool ChooseMidiIn(common::ProgramWide& shared, std::int32_t thruChannel, common::EngineLink& engine,
                  const DeviceItems& items, int item) {
    const std::optional<int> device = items.deviceAt(item);
    if (!device) return false;
    shared.Engine.MidiInDevice = static_cast<std::uint8_t>(*device);
    common::SendParams(engine, shared.Engine);
    common::WriteConfig(shared, thruChannel);
    return true;
}

bool ChooseMidiOut(common::ProgramWide& shared, std::int32_t thruChannel, common::EngineLink& engine,
                   const DeviceItems& items, int item) {
    const std::optional<int> device = items.deviceAt(item);
    if (!device) return false;
    // The cast to a signed byte keeps -1 for the built-in synth.
    shared.Engine.MidiOutDevice = static_cast<std::int8_t>(*device);
    shared.devices.MissingOutDevice.reset();  // the user's pick replaces a device that went missing
    common::SendParams(engine, shared.Engine);
    common::WriteConfig(shared, thruChannel);
    return true;
}

std::string ChannelItemText(int item) {
    // Item 0 reads "Channel: 1", item 15 "Channel: 16".
    return "Channel: " + std::to_string(item + 1);
}

bool ChooseChannel(common::ProgramWide& shared, common::EngineLink& engine, int item) {
    if (item < 0 || item >= kChannelItems) return false;
    shared.Engine.Channel = static_cast<std::uint8_t>(item);
    common::SendParams(engine, shared.Engine);
    return true;
}

void ErrorBox(platform::DialogService& dialogs, const std::string& text) {
    dialogs.beep(platform::BeepSound::Default);
    dialogs.messageBox(nullptr, text, "", platform::BoxButtons::Ok, platform::BoxIcon::None);
}

void WaitMs(std::uint32_t ms) {
    platform::services().clock().waitMs(ms);
}

SetupPageOps::SetupPageOps(common::ProgramWide& shared, std::int32_t& thruChannel, common::EngineLink& engine,
                           common::MidiDevices& devices, platform::DialogService& dialogs,
                           platform::MidiInRegistry& inputs, platform::MidiOutRegistry& outputs,
                           SetupHost& host)
    : shared_(shared),
      thruChannel_(thruChannel),
      engine_(engine),
      devices_(devices),
      dialogs_(dialogs),
      inputs_(inputs),
      outputs_(outputs),
      host_(host) {}

void SetupPageOps::showPlayerWhenIdle() {
    // Shell::Exit sets Exiting before it stops and hides the pages, so while the program exits the
    // player page is not shown again.
    if (!shared_.shell.Exiting) host_.showPlayer();
}

void SetupPageOps::deviceError(platform::MMRESULT result) {
    ErrorBox(dialogs_, platform::midiErrorText(result));
}

void SetupPageOps::noDevices(const char* text, const char* caption) {
    dialogs_.beep(platform::BeepSound::Stop);
    dialogs_.messageBox(nullptr, text, caption, platform::BoxButtons::Ok, platform::BoxIcon::Exclamation);
    // The page stays idle, and idle shows the player over it: the device button hid it, and
    // nothing but PANIC would bring it back.
    showPlayerWhenIdle();
}

bool SetupPageOps::MidiInBtnClick() {
    common::SelectFolder(shared_.shell, common::kProgramFolderRequest);
    devices_.OpenMidiOut();
    host_.stopPlayer();
    engine_.MidiPanic();
    // The choices close first (configuration written, player shown when idle); hidePlayer below
    // hides the player again once the cleared box shows.
    CloseDeviceChoices();
    midiInItems_.clear();
    view.MidiInItem = -1;
    // Shown here with the list cleared, so the box is empty while devices are counted and listed;
    // shown again once listed.
    host_.showInputDevices();
    host_.hidePlayer();

    const unsigned n = inputs_.numDevs();
    if (n == 0) {
        // Returns before the input restarts and before the configuration is written.
        noDevices("No MIDI input devices!", "NO MIDI IN FOUND");
        return false;
    }
    midiInItems_ = ListMidiInDevices(inputs_, n, [this](platform::MMRESULT r) { deviceError(r); });
    // The stored byte is read as signed for the lookup; a configured device that is not listed
    // gives -1, and the box selects nothing.
    view.MidiInItem = midiInItems_.itemOf(static_cast<std::int8_t>(shared_.Engine.MidiInDevice));
    host_.showInputDevices();
    view.InputChoiceShown = true;
    host_.showDeviceChoices();
    devices_.RestartMidiIn();
    host_.showInputWindow(true);  // notes arriving show there
    common::WriteConfig(shared_, thruChannel_);
    return true;
}

bool SetupPageOps::MidiOutBtnClick() {
    common::SelectFolder(shared_.shell, common::kProgramFolderRequest);
    // Unlike MIDI IN, the choices close before the output opens.
    CloseDeviceChoices();
    devices_.OpenMidiOut();
    host_.stopPlayer();
    engine_.MidiPanic();
    common::SendResetBurst(engine_);
    midiOutItems_.clear();
    view.MidiOutItem = -1;
    host_.showOutputDevices();
    host_.hidePlayer();

    // The built-in synth (device -1) is an output like any port: without a single port it is
    // still listed, tested and chosen, and the box comes only when not even it can be reached.
    midiOutItems_ =
        ListMidiOutDevices(outputs_, outputs_.numDevs(), [this](platform::MMRESULT r) { deviceError(r); });
    // Empty only when every description failed, the synth's included.
    if (midiOutItems_.size() == 0) {
        noDevices("No MIDI output devices!", "NO MIDI OUT FOUND");
        return false;
    }
    // itemOf gives -1 when the device in use is not listed; ChooseMidiOut below then changes and
    // writes nothing.
    view.MidiOutItem = midiOutItems_.itemOf(shared_.Engine.MidiOutDevice);
    host_.showOutputDevices();
    // The box shows the device in use. The synth standing in for a device that is missing is no
    // choice of the user's: the configuration keeps theirs.
    if (!shared_.devices.MissingOutDevice)
        ChooseMidiOut(shared_, thruChannel_, engine_, midiOutItems_, view.MidiOutItem);
    view.OutputChoiceShown = true;
    host_.showDeviceChoices();
    return true;
}

bool SetupPageOps::MidiInBoxChange(int item) {
    return ChooseMidiIn(shared_, thruChannel_, engine_, midiInItems_, item);
}

bool SetupPageOps::MidiOutBoxChange(int item) {
    return ChooseMidiOut(shared_, thruChannel_, engine_, midiOutItems_, item);
}

bool SetupPageOps::ChannelBoxChange(int item) {
    return ChooseChannel(shared_, engine_, item);
}

void SetupPageOps::CloseDeviceChoices() {
    // Written on every call, even when nothing was picked.
    common::WriteConfig(shared_, thruChannel_);
    view.InputChoiceShown = false;
    view.OutputChoiceShown = false;
    host_.showDeviceChoices();
    showPlayerWhenIdle();
    host_.showInputWindow(false);
}

void SetupPageOps::PanicBtnClick() {
    CloseDeviceChoices();
    CloseDeviceChoices();
    engine_.MidiPanic();
    // SetupPageActive is 1 from StartOnSetup until leaveFor clears it, so the second pair runs
    // only while the setup page is in use.
    if (shared_.shell.SetupPageActive == 1) {
        CloseDeviceChoices();
        CloseDeviceChoices();
    }
    showPlayerWhenIdle();
}

void SetupPageOps::DRUMTABClick() {
    // DRUM TABS leaves without closing the choices or writing the configuration; COMBO closes them
    // first.
    common::SelectFolder(shared_.shell, common::kProgramFolderRequest);
    leaveFor(common::PageCode::DrumTab);
}

void SetupPageOps::ComboButtonClick() {
    CloseDeviceChoices();
    CloseDeviceChoices();
    leaveFor(common::PageCode::Combo);
}

void SetupPageOps::leaveFor(common::PageCode pageCode) {
    // Cleared first: from here on PANIC skips its second pair of closes.
    shared_.shell.SetupPageActive = 0;
    host_.stopPlayer();
    common::SetPageCode(shared_.shell, pageCode);
    devices_.OpenMidiOut();
    devices_.RestartMidiIn();
}

}  // namespace app
