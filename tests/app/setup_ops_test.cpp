// The setup page's logic without widgets: device items and the device each stands for, the
// choices of the three boxes, the MIDI IN, MIDI OUT, PANIC, DRUM TABS and COMBO buttons, the
// error box, the wait, the help topics and their installation.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/config_file.h"
#include "common/help.h"
#include "platform/testing/launch_log.h"
#include "program/setup_ops.h"
#include "program/shell.h"
#include "tests/app/support/program_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::MMSYSERR_BADDEVICEID;
using platform::MMSYSERR_NODRIVER;
using platform::MMSYSERR_NOERROR;
using Names = std::vector<std::string>;
using Strings = std::vector<std::string>;

// Adds two helpers to the program fixture: reading back the configuration file, and collecting
// each device failure that a listing reports, in the order it reports them.
class SetupOps : public testsupport::ProgramFixture {
  protected:
    // Reads the configuration file's raw bytes from the test folder. The tests below show three of
    // them: the output device as a signed byte (0xFF for -1), the input device and the THRU
    // channel. A missing file gives an empty vector.
    std::vector<unsigned char> configBytes() {
        std::ifstream in(folder.path() / common::kConfigFileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<platform::MMRESULT> failures;
    // Passed as the listing's failure callback, so the tests can check which result codes were
    // reported and how often.
    app::DeviceFailure recordFailure = [this](platform::MMRESULT r) { failures.push_back(r); };
};

// A device whose caps fail gets no item, and the items after it keep their real device numbers.
// For example, with three ports and port 1 failing, the items are "Keys 0" and "Keys 2", and item
// 1 maps to device 2.
TEST_F(SetupOps, InputItemsMapToTheirDevicesAcrossAFailedOne) {
    struct Case {
        Names ports;
        // The device whose caps query returns MMSYSERR_NODRIVER in this case.
        int failing;  // -1: none
        Names items;
        std::vector<int> devices;
    };
    // Covers no ports, one port, three that all answer, a failing middle port and a failing first
    // port.
    const Case cases[] = {
        {{}, -1, {}, {}},
        {{"Keys 0"}, -1, {"Keys 0"}, {0}},
        {{"Keys 0", "Keys 1", "Keys 2"}, -1, {"Keys 0", "Keys 1", "Keys 2"}, {0, 1, 2}},
        {{"Keys 0", "Keys 1", "Keys 2"}, 1, {"Keys 0", "Keys 2"}, {0, 2}},
        {{"Keys 0", "Keys 1", "Keys 2"}, 0, {"Keys 1", "Keys 2"}, {1, 2}},
    };
    auto& inputs = platform::services().midiIn();
    for (const Case& c : cases) {
        platform.inputBackend->setPorts(c.ports);
        // All three devices are reset in every case, so a failure scripted for an earlier case
        // cannot carry into a later one.
        for (int d = 0; d < 3; ++d)
            platform.inputBackend->failCaps(d, d == c.failing ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR);
        failures.clear();
        // The count comes from the same service the listing queries, so ports and count always
        // agree.
        const app::DeviceItems items = app::ListMidiInDevices(inputs, inputs.numDevs(), recordFailure);
        SCOPED_TRACE(testing::Message() << c.ports.size() << " ports, failing " << c.failing);
        EXPECT_EQ(items.names(), c.items);
        // deviceAt and itemOf must be inverses for every listed item.
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items.deviceAt(i), c.devices[static_cast<std::size_t>(i)]) << "item " << i;
            EXPECT_EQ(items.itemOf(c.devices[static_cast<std::size_t>(i)]), i);
        }
        // Both ends out of range, one before the first item and one past the last, give no device.
        EXPECT_EQ(items.deviceAt(-1), std::nullopt);
        EXPECT_EQ(items.deviceAt(items.size()), std::nullopt);
        if (c.failing >= 0) {
            EXPECT_EQ(items.itemOf(c.failing), -1) << "a failed device has no item";
            // The failing device is reported once, with the code the backend returned.
            EXPECT_EQ(failures, (std::vector<platform::MMRESULT>{MMSYSERR_NODRIVER}));
        } else {
            EXPECT_TRUE(failures.empty());
        }
    }
}

// The built-in synth is listed as device -1, ahead of the ports. With the synth at item 0, every
// port sits one item after its device number.
TEST_F(SetupOps, OutputItemsPutTheBuiltInSynthFirst) {
    auto& outputs = platform::services().midiOut();
    platform.outputBackend->setPorts({"Port 0", "Port 1", "Port 2"});
    app::DeviceItems items = app::ListMidiOutDevices(outputs, outputs.numDevs(), recordFailure);
    EXPECT_EQ(items.names(), (Names{"Built-in Synth", "Port 0", "Port 1", "Port 2"}));
    EXPECT_EQ(items.deviceAt(0), -1);
    // Item 3 is three ports past the synth, so it maps to device 2.
    EXPECT_EQ(items.deviceAt(3), 2);

    // Failing the synth's own caps (device -1) removes its item, and the port items shift down by
    // one.
    platform.outputBackend->failCaps(-1, MMSYSERR_BADDEVICEID);
    platform.outputBackend->failCaps(1, MMSYSERR_NODRIVER);
    items = app::ListMidiOutDevices(outputs, outputs.numDevs(), recordFailure);
    EXPECT_EQ(items.names(), (Names{"Port 0", "Port 2"}));
    EXPECT_EQ(items.deviceAt(0), 0) << "without the synth's item, item 0 is port 0";
    EXPECT_EQ(items.deviceAt(1), 2);
    EXPECT_EQ(items.itemOf(-1), -1);
    // The synth's failure comes before port 1's, because the listing walks the devices from -1
    // upward.
    EXPECT_EQ(failures, (std::vector<platform::MMRESULT>{MMSYSERR_BADDEVICEID, MMSYSERR_NODRIVER}))
        << "each failure reported once, in device order";
}

// A choice goes from the item, through the list, to the device number. That number is set on the
// engine state, sent to the engine as one parameter block with Command 0, and written to the
// configuration.
TEST_F(SetupOps, AChosenItemReachesItsDeviceAndTheConfiguration) {
    app::DeviceItems out;
    out.add(-1, "Synth");
    out.add(0, "Port 0");
    // Items 0..2 map to devices -1, 0 and 2, so item 2 is not device 2 by position alone.
    out.add(2, "Port 2");  // port 1 could not be read
    state.live.parts.ThruChannel = 5;

    ASSERT_TRUE(app::ChooseMidiOut(state, state.live.parts.ThruChannel, link, out, 2));
    EXPECT_EQ(state.Engine.MidiOutDevice, 2);
    ASSERT_EQ(link.params.size(), 1u);
    EXPECT_EQ(link.params[0].MidiOutDevice, 2);
    EXPECT_EQ(link.params[0].Command, 0);
    // Output 2, input still 0 from the fixture's state, THRU channel 5.
    EXPECT_EQ(configBytes(), (std::vector<unsigned char>{2, 0, 5}));

    ASSERT_TRUE(app::ChooseMidiOut(state, state.live.parts.ThruChannel, link, out, 0));
    // Item 0 is the synth, so device -1 is written as the byte 0xFF.
    EXPECT_EQ(configBytes(), (std::vector<unsigned char>{0xFF, 0, 5})) << "the synth is stored as -1";

    app::DeviceItems in;
    in.add(1, "Keys 1");
    // The input list's only item stands for device 1, so item 0 stores 1.
    ASSERT_TRUE(app::ChooseMidiIn(state, state.live.parts.ThruChannel, link, in, 0));
    EXPECT_EQ(state.Engine.MidiInDevice, 1);
    EXPECT_EQ(link.params.back().MidiInDevice, 1);
    EXPECT_EQ(configBytes(), (std::vector<unsigned char>{0xFF, 1, 5}));
}

TEST_F(SetupOps, NoSelectionKeepsTheDeviceAndWritesNothing) {
    app::DeviceItems items;
    items.add(-1, "Synth");
    items.add(0, "Port 0");
    state.Engine.MidiOutDevice = 0;
    state.Engine.MidiInDevice = 1;
    // -1 is no selection, 2 is one past the two items and 100 is far out. Each is rejected by both
    // choices, with no change and no write.
    for (int item : {-1, 2, 100}) {
        EXPECT_FALSE(app::ChooseMidiOut(state, state.live.parts.ThruChannel, link, items, item)) << item;
        EXPECT_FALSE(app::ChooseMidiIn(state, state.live.parts.ThruChannel, link, items, item)) << item;
    }
    EXPECT_EQ(state.Engine.MidiOutDevice, 0);
    EXPECT_EQ(state.Engine.MidiInDevice, 1);
    EXPECT_TRUE(link.params.empty());
    // A rejected choice must not create the configuration file.
    EXPECT_FALSE(fs::exists(folder.path() / common::kConfigFileName));
}

// The channel box shows channels counting from 1, while item i is engine channel i counting from
// 0. Only items 0..15 are accepted.
TEST_F(SetupOps, TheChannelBoxSetsTheEngineChannelOnly) {
    EXPECT_EQ(app::ChannelItemText(0), "Channel: 1");
    EXPECT_EQ(app::ChannelItemText(15), "Channel: 16");
    for (auto [item, channel] : {std::pair{0, 0}, {9, 9}, {15, 15}}) {
        ASSERT_TRUE(app::ChooseChannel(state, link, item));
        EXPECT_EQ(state.Engine.Channel, channel);
        EXPECT_EQ(link.params.back().Channel, channel);
    }
    state.Engine.Channel = 4;
    EXPECT_FALSE(app::ChooseChannel(state, link, -1));
    EXPECT_FALSE(app::ChooseChannel(state, link, 16));
    EXPECT_EQ(state.Engine.Channel, 4);
    // Three accepted choices sent three parameter blocks; the two rejected ones sent none.
    EXPECT_EQ(link.params.size(), 3u);
    // The channel reaches only the engine, unlike the device choices, which also write the file.
    EXPECT_FALSE(fs::exists(folder.path() / common::kConfigFileName)) << "the channel is not stored";
}

// The error box beeps first and then shows the text alone: no caption, OK only, no icon and no
// owner window.
TEST_F(SetupOps, ErrorBoxBeepsThenShowsThePlainBox) {
    app::ErrorBox(dialogs, "The MIDI device is busy.");
    const auto& log = dialogs.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, platform::testing::ScriptedDialogs::Entry::Kind::Beep);
    EXPECT_EQ(log[0].sound, platform::BeepSound::Default);
    EXPECT_EQ(log[1].text, "The MIDI device is busy.");
    EXPECT_EQ(log[1].caption, "");
    EXPECT_EQ(log[1].buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(log[1].icon, platform::BoxIcon::None);
    EXPECT_EQ(log[1].owner, nullptr);
}

// The test clock moves by exactly the milliseconds asked, and a zero wait does not move it at all.
TEST_F(SetupOps, WaitMsWaitsOnThePlatformClock) {
    const double before = platform.clock.ms();
    app::WaitMs(1000);
    EXPECT_EQ(platform.clock.ms() - before, 1000.0);
    app::WaitMs(0);
    EXPECT_EQ(platform.clock.ms() - before, 1000.0);
}

// What the setup page and the pages around it were asked, each with the engine journal's length
// at that moment.
class RecordingSetupHost final : public app::SetupHost {
  public:
    explicit RecordingSetupHost(testsupport::TestEngineLink& link) : link_(link) {}
    const app::SetupPageOps* ops = nullptr;  // whose view the page would show
    // Each step is tagged " @n", where n is the engine journal's length at that moment. This
    // places every host call before or after a given engine message.
    Strings steps;

    // The input choice is checked first, so if both were shown this would report only the input.
    void showDeviceChoices() override {
        const app::SetupView& v = ops->view;
        note(v.InputChoiceShown ? "choice: input" : v.OutputChoiceShown ? "choice: output" : "choice: none");
    }
    // Notes how many items the page's list held and which item was selected at the time of the
    // call.
    void showInputDevices() override {
        note("input items " + items(ops->midiInItems(), ops->view.MidiInItem));
    }
    void showOutputDevices() override {
        note("output items " + items(ops->midiOutItems(), ops->view.MidiOutItem));
    }
    void stopPlayer() override { note("stop player"); }
    void showPlayer() override { note("show player"); }
    void hidePlayer() override { note("hide player"); }
    void showInputWindow(bool shown) override { note(shown ? "input window on" : "input window off"); }

  private:
    static std::string items(const app::DeviceItems& items, int selected) {
        return std::to_string(items.size()) + ", selected " + std::to_string(selected);
    }
    // Reading the journal's size here, and not when checking, is what ties each step to the engine
    // traffic sent so far.
    void note(const std::string& step) {
        steps.push_back(step + " @" + std::to_string(link_.journal().size()));
    }
    testsupport::TestEngineLink& link_;
};

class SetupPageOps : public SetupOps {
  protected:
    // host is declared before ops, so it exists when ops takes a reference to it. Its pointer back
    // to ops can only be set here, once both members are built.
    SetupPageOps() { host.ops = &ops; }
    // The devices in memory and in the configuration, with THRU channel 3.
    void storeDevices(std::int8_t out, std::uint8_t in) {
        state.Engine.MidiOutDevice = out;
        state.Engine.MidiInDevice = in;
        state.live.parts.ThruChannel = 3;
        common::WriteConfig(state, state.live.parts.ThruChannel);
    }
    RecordingSetupHost host{link};
    // Runs on the fixture's own state, engine link, devices and dialogs, so every effect can be
    // read back from the fixture.
    app::SetupPageOps ops{state,
                          state.live.parts.ThruChannel,
                          link,
                          devices,
                          dialogs,
                          platform::services().midiIn(),
                          platform::services().midiOut(),
                          host};
};

// The input box lists the devices that answer, selects the configured one by its device, and
// opens only after the choices closed; the input restarts with the list on screen.
TEST_F(SetupPageOps, MidiInListsTheDevicesAndSelectsTheConfiguredOneByDevice) {
    platform.inputBackend->setPorts({"Keys 0", "Keys 1", "Keys 2"});
    // Device 1 fails, so the configured device 2 must be found as item 1 and not as item 2.
    platform.inputBackend->failCaps(1, MMSYSERR_NODRIVER);
    storeDevices(-1, 2);
    ASSERT_TRUE(ops.MidiInBtnClick());

    EXPECT_EQ(ops.midiInItems().names(), (Names{"Keys 0", "Keys 2"}));
    EXPECT_EQ(ops.view.MidiInItem, 1) << "device 2 is the second item";
    EXPECT_EQ(ops.midiInItems().deviceAt(ops.view.MidiInItem), 2);
    EXPECT_TRUE(ops.view.InputChoiceShown);
    EXPECT_FALSE(ops.view.OutputChoiceShown);
    // The failing device's code is shown once, using the platform's text for that code.
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, platform::midiErrorText(MMSYSERR_NODRIVER));
    const Strings j = link.journal();
    const auto panic = std::find(j.begin(), j.end(), "panic") - j.begin();
    const auto open = std::find(j.begin(), j.end(), "in: open 2") - j.begin();
    ASSERT_LT(open, static_cast<long>(j.size()));
    // p is the journal length before "panic" was appended, and q is the length just after it. Only
    // "stop player" comes before the panic; the list is filled after it, and the input window
    // opens last, after all engine traffic.
    const std::string p = " @" + std::to_string(panic), q = " @" + std::to_string(panic + 1);
    EXPECT_EQ(host.steps,
              (Strings{"stop player" + p, "choice: none" + q, "show player" + q, "input window off" + q,
                       "input items 0, selected -1" + q, "hide player" + q, "input items 2, selected 1" + q,
                       "choice: input" + q, "input window on @" + std::to_string(j.size())}));
    EXPECT_GT(open, panic) << "the input restarts after the output's open and the panic";
    EXPECT_EQ(configBytes(), (std::vector<unsigned char>{0xFF, 2, 3}));
}

// The output box: the built-in synth first, each item keeping its device past a failing one;
// the device in use is selected and taken as the choice, unless it only stands in for a
// configured device that is missing, which the configuration keeps.
TEST_F(SetupPageOps, MidiOutListsTheSynthAndThePortsAndTakesTheDeviceInUse) {
    // configured is the stored output device, selected the item expected to be chosen, taken
    // whether the box makes that item its choice, and config the file's expected bytes afterwards.
    struct Case {
        Names ports;
        int failing;
        std::int8_t configured;
        Names items;
        int selected;
        bool taken;
        std::vector<unsigned char> config;
    };
    // Case 1: port 0 fails, so device 2 is item 2. Case 2: the synth is configured and found at
    // item 0. Case 3: port 1 no longer exists, so the synth is shown but not taken, and the file
    // keeps 1.
    const Case cases[] = {
        {{"Port 0", "Port 1", "Port 2"}, 0, 2, {"Built-in Synth", "Port 1", "Port 2"}, 2, true, {2, 0, 3}},
        {{"Port 0"}, -1, -1, {"Built-in Synth", "Port 0"}, 0, true, {0xFF, 0, 3}},
        {{"Port 0"}, -1, 1, {"Built-in Synth", "Port 0"}, 0, false, {1, 0, 3}},  // port 1 is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "configured " << int{c.configured});
        platform.outputBackend->setPorts(c.ports);
        for (int d = 0; d < 3; ++d)
            platform.outputBackend->failCaps(d, d == c.failing ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR);
        // The input device 0 and THRU channel 3 become the file's second and third bytes in every
        // case.
        storeDevices(c.configured, 0);
        link.clearJournal();
        ASSERT_TRUE(ops.MidiOutBtnClick());
        EXPECT_EQ(ops.midiOutItems().names(), c.items);
        EXPECT_EQ(ops.view.MidiOutItem, c.selected);
        EXPECT_EQ(ops.midiOutItems().deviceAt(c.selected), c.taken ? c.configured : -1);
        EXPECT_TRUE(ops.view.OutputChoiceShown);
        const Strings shorts = link.journal("short");
        // The same four short messages reach the engine in every case, whichever device is
        // configured.
        EXPECT_EQ(shorts, (Strings{"short 121 0 0", "short 255 0 0", "short 127 0 0", "short 125 0 0"}));
        // Only a taken item ends the click with its own parameter block.
        EXPECT_EQ(link.journal().back() == "params", c.taken) << "the box's own choice of the item";
        if (c.taken) {
            EXPECT_EQ(link.params.back().MidiOutDevice, c.configured);
        }
        EXPECT_EQ(configBytes(), c.config);
    }
}

// PANIC closes both choices, panics once, closes them again while the setup page is in use, and
// shows the player page unless the program is exiting. Every close writes the configuration.
TEST_F(SetupPageOps, PanicSweepsTheChoicesAroundOnePanic) {
    // closesAfter counts the device-choice closes that follow the panic.
    struct Case {
        std::uint8_t setupActive, exiting;
        int closesAfter;
    };
    // The setup page in use gives two closes after the panic; not in use gives none. Exiting keeps
    // the closes but drops every "show player".
    for (const Case c : {Case{1, 0, 2}, Case{0, 0, 0}, Case{1, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << "active " << int{c.setupActive} << ", exiting " << int{c.exiting});
        // Opens the output choice first, so the sweep has a shown choice to close.
        ASSERT_TRUE(ops.MidiOutBtnClick());
        state.shell.SetupPageActive = c.setupActive;
        state.shell.Exiting = c.exiting;
        state.live.parts.ThruChannel = 9;
        // Removing the file means its presence afterwards proves that the sweep wrote it.
        fs::remove(folder.path() / common::kConfigFileName);
        link.clearJournal();
        host.steps.clear();

        ops.PanicBtnClick();
        EXPECT_EQ(link.journal(), (Strings{"panic"}));
        Strings expected;
        auto close = [&](const char* at) {
            expected.push_back(std::string("choice: none @") + at);
            if (!c.exiting) expected.push_back(std::string("show player @") + at);
            expected.push_back(std::string("input window off @") + at);
        };
        // The two closes before the panic happen while the journal is still empty.
        close("0");
        close("0");
        for (int i = 0; i < c.closesAfter; ++i) close("1");
        // Unless exiting, the player page is shown once more after the sweep.
        if (!c.exiting) expected.push_back("show player @1");
        EXPECT_EQ(host.steps, expected);
        EXPECT_FALSE(ops.view.InputChoiceShown || ops.view.OutputChoiceShown);
        ASSERT_EQ(configBytes().size(), 3u);
        // The third byte is the THRU channel set just above, so the file was written after that
        // change.
        EXPECT_EQ(configBytes()[2], 9);
    }
}

// DRUM TABS and COMBO leave the setup page: the player stops before the output opens for the
// engine, the input restarts after it, and the page code names the page that follows. COMBO
// first closes the device choices, which writes the configuration; DRUM TABS leaves them be.
TEST_F(SetupPageOps, LeavingForAnotherPageStopsThePlayerThenOpensTheDevices) {
    struct Case {
        const char* button;
        // A member pointer, so one loop body can drive both buttons on the same ops object.
        void (app::SetupPageOps::*click)();
        const char* pageCode;
        bool choicesClosed;
    };
    const Case cases[] = {
        {"DRUM TABS", &app::SetupPageOps::DRUMTABClick, "DT", false},
        {"COMBO", &app::SetupPageOps::ComboButtonClick, "CO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        platform.inputBackend->setPorts({"Keys 0"});
        // Shows the output choice and then closes the output, so the click itself must reopen it
        // and leave a choice that COMBO can close.
        ASSERT_TRUE(ops.MidiOutBtnClick());
        devices.CloseMidiOut();
        state.shell.SetupPageActive = 1;
        state.shell.PageCode = "ST";
        state.live.parts.ThruChannel = 9;
        fs::remove(folder.path() / common::kConfigFileName);
        link.clearJournal();
        host.steps.clear();

        (ops.*c.click)();
        EXPECT_EQ(state.shell.PageCode, c.pageCode);
        EXPECT_EQ(state.shell.SetupPageActive, 0);
        EXPECT_EQ(state.devices.MidiOutIsOpen, 1);
        EXPECT_EQ(ops.view.OutputChoiceShown, !c.choicesClosed);
        EXPECT_EQ(fs::exists(folder.path() / common::kConfigFileName), c.choicesClosed);
        const Strings j = link.journal();
        ASSERT_FALSE(j.empty());
        // The output open is the first thing the engine sees; the player's stop comes before it,
        // at journal length 0.
        EXPECT_EQ(j.front(), "cmd " + std::to_string(common::CmdOpenOut)) << "the output opens first";
        EXPECT_EQ(j.back(), "in: start 0") << "the input restarts after it";
        Strings expected;
        // COMBO's two closes happen before the player stops, and each close shows the player and
        // hides the input window.
        if (c.choicesClosed)
            for (int i = 0; i < 2; ++i)
                for (const char* step : {"choice: none @0", "show player @0", "input window off @0"})
                    expected.push_back(step);
        expected.push_back("stop player @0");  // before anything reaches the engine
        EXPECT_EQ(host.steps, expected);
    }
}

// Only upper-case codes match, so "st" and the empty code fall back to the index. Both "DT" and
// "DG" lead to the drum tab page.
TEST(Help, F1FollowsTheFirstLetterOfThePageCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"ST", "Setup.htm"}, {"DT", "DrumTab.htm"}, {"DG", "DrumTab.htm"}, {"CO", "Combo.htm"},
        {"HH", "Intro.htm"}, {"XX", "Index.htm"},   {"", "Index.htm"},     {"st", "Index.htm"},
    };
    for (auto [code, topic] : cases) EXPECT_STREQ(common::SearchTopic(code), topic) << '"' << code << '"';
}

// The page is opened from the program folder even after a switch to the arrangement folder, and
// the current folder ends up at the program folder.
TEST_F(SetupOps, HelpOpensThePageInTheProgramFolderFromAnyFolder) {
    platform::testing::LaunchLog launcher;
    common::SelectFolder(state.shell, common::kArrangementFolder);
    EXPECT_TRUE(common::ShowHelpTopic(state.shell, launcher, dialogs, common::kComboTopic));
    EXPECT_EQ(launcher.opened, (Strings{(folder.path() / "help" / "Combo.htm").string()}));
    EXPECT_EQ(fs::current_path(), folder.path());
    EXPECT_TRUE(dialogs.log().empty()) << "a page the desktop opened gives no box";

    state.shell.PageCode = "DT";
    // After help on the drum tab page, the program does not return to the player and the current
    // folder stays where it is.
    EXPECT_FALSE(common::ReturnToPlayerAfterHelp(state.shell));
    EXPECT_EQ(fs::current_path(), folder.path());
    state.shell.PageCode = "ST";
    // From the setup page, the program returns to the player, which also moves the current folder
    // into MidiFile below the program folder.
    EXPECT_TRUE(common::ReturnToPlayerAfterHelp(state.shell));
    EXPECT_EQ(fs::current_path(), folder.path() / "MidiFile");
}

// The launcher records the attempted path even when it refuses it. The failure then beeps and
// shows a box naming that path.
TEST_F(SetupOps, HelpTheDesktopCannotOpenNamesThePageInABox) {
    platform::testing::LaunchLog launcher;
    launcher.accepts = false;  // no browser, no launcher
    EXPECT_FALSE(common::ShowHelpTopic(state.shell, launcher, dialogs, common::kIndexTopic));
    const std::string page = (folder.path() / "help" / "Index.htm").string();
    EXPECT_EQ(launcher.opened, (Strings{page}));
    ASSERT_EQ(dialogs.log().size(), 2u);
    EXPECT_EQ(dialogs.log()[0].kind, platform::testing::ScriptedDialogs::Entry::Kind::Beep);
    const auto boxes = dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(page), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Exclamation);
}

class HelpInstall : public SetupOps {
  protected:
    // Stands in for the folder of shipped pages, kept inside the test folder so that each test
    // starts empty.
    fs::path shipped = folder.path() / "shipped";
    // Creates any missing parent folders, so a page can be written at any depth.
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// A page the user already has is kept. A missing one is copied in full, and no ".part" file is
// left behind.
TEST_F(HelpInstall, MissingPagesAreAddedAndTheUsersAreKept) {
    write(shipped / "Index.htm", "new index");
    write(shipped / "Setup.htm", "new setup");
    const fs::path home = folder.path() / "home";
    write(home / "help" / "Index.htm", "my own index");
    std::string error;
    ASSERT_TRUE(common::InstallHelpPages(shipped, home, error)) << error;
    EXPECT_EQ(read(home / "help" / "Index.htm"), "my own index");
    EXPECT_EQ(read(home / "help" / "Setup.htm"), "new setup");
    EXPECT_FALSE(fs::exists(home / "help" / "Setup.htm.part"));

    write(shipped / "Setup.htm", "newer setup");
    ASSERT_TRUE(common::InstallHelpPages(shipped, home, error)) << error;
    // A second install with newer shipped text leaves the page installed the first time untouched.
    EXPECT_EQ(read(home / "help" / "Setup.htm"), "new setup") << "an installed page is never replaced";
}

TEST_F(HelpInstall, FailuresAreReported) {
    std::string error;
    // A source folder that does not exist fails, and the message mentions "no help pages".
    EXPECT_FALSE(common::InstallHelpPages(folder.path() / "nowhere", folder.path() / "home", error));
    EXPECT_NE(error.find("no help pages"), std::string::npos) << error;

    write(shipped / "Index.htm", "index");
    // A regular file where the program folder should be makes folder creation fail, which is
    // reported as "cannot create".
    write(folder.path() / "blocked", "a file where the program folder should be");
    error.clear();
    EXPECT_FALSE(common::InstallHelpPages(shipped, folder.path() / "blocked", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(HelpInstall, TheShippedPagesCoverEveryTopicAndFoundTheHelp) {
    // The shell is built with its drum operations and save offer only so that ProbeFiles can be
    // called.
    drums::DrumOps ops(state.drums, state.Engine, link, listener);
    testsupport::TestWriter writer;
    app::SaveOffer save(state.drums, state.live.parts, dialogs, writer);
    app::Shell shell(state, link, devices, ops, save, dialogs);
    shell.ProbeFiles();
    // Before the pages are installed, the probe finds no help.
    EXPECT_EQ(state.shell.HelpViewerFound, 0);
    std::string error;
    // Installs the pages from the source tree's help folder. Each topic must be a complete page
    // containing its closing html tag.
    ASSERT_TRUE(common::InstallHelpPages(QUINTORA_HELP_SOURCE, folder.path(), error)) << error;
    EXPECT_TRUE(common::HelpPagesPresent(folder.path()));
    for (const char* topic : common::kHelpTopics)
        EXPECT_NE(read(folder.path() / "help" / topic).find("</html>"), std::string::npos) << topic;
    shell.ProbeFiles();
    EXPECT_EQ(state.shell.HelpViewerFound, 1);

    // Removing a single topic is enough to make the help count as not present.
    fs::remove(folder.path() / "help" / "Combo.htm");
    EXPECT_FALSE(common::HelpPagesPresent(folder.path()));
}

}  // namespace
