// The record overlay against a scripted recorder: what the button, the dot
// and the toggle show in each recorder state, and that a recording started by
// the toggle runs until its run ends for good.
#include <gtest/gtest.h>

#include "engine/ui/toggle.h"
#include "game/ui/recording_ui.h"
#include "ui_test_scene.h"

namespace ui_test {

// Plays the part of a recorder that obeys at once: starting and stopping change the state right
// away and are counted. Tests can also set `state` directly to reach states that no call leads to,
// such as Paused.
class ScriptedRecorder : public Recorder {
 public:
  RecorderStatus status() const override { return state; }
  void StartRecording() override {
    ++starts;
    state = RecorderStatus::Recording;
  }
  void StopRecording() override {
    ++stops;
    state = RecorderStatus::Ready;
  }
  RecorderStatus state = RecorderStatus::NotReady;
  int starts = 0, stops = 0;
};

// Builds the overlay by hand from three bare objects instead of the interface template, with the
// scripted recorder behind it. Tests change the recorder's state or the toggle and then read which
// objects are active.
class RecordingUiTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    // The recorder is set for the whole class of overlays, not for one, so it has to be taken back
    // in TearDown.
    RecordingUI::SetRecorder(&recorder);
    GameObject* root = GameObject::Create("RecordOverlay");
    rec = GameObject::Create("rec");
    rec->transform().SetParent(&root->transform(), false);
    dot = GameObject::Create("dot");
    dot->transform().SetParent(&root->transform(), false);
    toggle = rec->AddComponent<Toggle>();
    overlay = root->AddComponent<RecordingUI>();
    overlay->recTransform = rec;
    overlay->dotTransform = dot;
    overlay->toggle = toggle;
    overlay->Awake();  // binds the toggle now that the fields are set
  }
  void TearDown() override {
    // The overlay holds a pointer to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    RecordingUI::SetRecorder(nullptr);
    UiSceneTest::TearDown();
  }

  ScriptedRecorder recorder;
  GameObject* rec = nullptr;
  GameObject* dot = nullptr;
  Toggle* toggle = nullptr;
  RecordingUI* overlay = nullptr;
};

TEST_F(RecordingUiTest, PreparingASessionShowsWhatTheRecorderAllows) {
  struct Case {
    RecorderStatus state;
    bool recShown, dotShown;
  };
  for (const Case c : {Case{RecorderStatus::NotReady, false, false}, Case{RecorderStatus::Ready, true, false},
                       Case{RecorderStatus::Recording, false, true}, Case{RecorderStatus::Paused, false, false}}) {
    // Both objects start in the opposite of the expected state, so an update that leaves one
    // untouched fails the row.
    rec->SetActive(!c.recShown);
    dot->SetActive(!c.dotShown);
    recorder.state = c.state;
    overlay->UpdateStatus();
    EXPECT_EQ(rec->activeSelf(), c.recShown) << static_cast<int>(c.state);
    EXPECT_EQ(dot->activeSelf(), c.dotShown) << static_cast<int>(c.state);
  }
  RecordingUI::SetRecorder(nullptr);
  overlay->UpdateStatus();
  EXPECT_FALSE(rec->activeSelf()) << "no recorder: nothing to record with";
}

TEST_F(RecordingUiTest, TheToggleStartsARecordingThatStopsOnlyWhenTheRunEnds) {
  recorder.state = RecorderStatus::Ready;
  overlay->UpdateStatus();
  EXPECT_TRUE(toggle->interactable);
  EXPECT_FALSE(toggle->isOn());

  // Switching the toggle on is what starts the recording: the button gives way to the dot, and the
  // toggle locks.
  toggle->SetIsOn(true);
  EXPECT_EQ(recorder.starts, 1);
  EXPECT_FALSE(rec->activeSelf());
  EXPECT_TRUE(dot->activeSelf());
  EXPECT_FALSE(toggle->interactable);

  // The call goes through although the toggle is locked for the player, so the overlay itself has
  // to ignore the change and leave the recording running.
  toggle->SetIsOn(false);  // by hand: nothing happens
  EXPECT_EQ(recorder.stops, 0);
  EXPECT_TRUE(dot->activeSelf());

  overlay->OnGameSessionStart();  // already recording: the dot stays
  EXPECT_TRUE(dot->activeSelf());

  // The end of the run is what stops the recording. It also unlocks the toggle and switches it
  // off, ready for the next run.
  overlay->OnGameSessionEnd();
  EXPECT_EQ(recorder.stops, 1);
  EXPECT_FALSE(dot->activeSelf());
  EXPECT_TRUE(toggle->interactable);
  EXPECT_FALSE(toggle->isOn());
}

TEST_F(RecordingUiTest, ARunWithoutARecordingHidesTheOverlayAndEndsWithoutStopping) {
  recorder.state = RecorderStatus::Ready;
  overlay->UpdateStatus();
  // The run starts with nothing being recorded, so even the button, visible until now, has to go.
  overlay->OnGameSessionStart();
  EXPECT_FALSE(rec->activeSelf());
  EXPECT_FALSE(dot->activeSelf());
  overlay->OnGameSessionEnd();
  // A stop without a recording would reach the recorder as a call it has no use for.
  EXPECT_EQ(recorder.stops, 0);
}

}  // namespace ui_test

namespace ui_test {

class RecordOverlayTemplateTest : public UiSceneTest {};

// Checks the wiring in the interface's own template: the fields, the button and the toggle are
// bound there and not by the test.
TEST_F(RecordOverlayTemplateTest, TheOverlayOfTheInterfaceRecordsThroughItsButton) {
  Resources::SetRoot(DD_TEST_ASSETS_DIR);
  ScriptedRecorder recorder;
  RecordingUI::SetRecorder(&recorder);
  ASSERT_NE(BuildRoot("views/UIRoot"), nullptr);
  // The state is set after the interface is built, so the overlay has to be told to look again.
  recorder.state = RecorderStatus::Ready;
  RecordingUI::Inst()->UpdateStatus();
  Frames(1);
  ASSERT_NE(scene.Find("UIRoot/RecordOverlay/rec"), nullptr);
  // Find does not return inactive objects, so null here means that the dot is hidden. The same
  // lookup succeeds once recording has begun.
  EXPECT_EQ(scene.Find("UIRoot/RecordOverlay/dot"), nullptr);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/RecordOverlay/rec"));
  EXPECT_EQ(recorder.starts, 1);
  EXPECT_NE(scene.Find("UIRoot/RecordOverlay/dot"), nullptr);
  // The recorder is a local variable, and the pointer to it must not outlive this test.
  RecordingUI::SetRecorder(nullptr);
}

}  // namespace ui_test

#include <fstream>
#include <sstream>

#include "engine/input/replay.h"
#include "engine/platform/app_services.h"
#include "game/ui/platform_link.h"

namespace ui_test {

// The overlay on the real recording manager, which records through the replay writer.
class RecordingLinkTest : public RecordingUiTest {
 protected:
  void SetUp() override {
    RecordingUiTest::SetUp();
    // The service and the data path are global, so both are kept here and put back in TearDown.
    savedService = RecordingManager::service;
    savedData = AppServices::Main().PersistentDataPath();
    // Recordings now land in the test's own profile folder instead of the real data folder.
    AppServices::Main().SetPersistentDataPath(profile.Path());
    // An empty service leaves the manager with no platform recorder, which makes it use the replay
    // writer.
    RecordingManager::service = {};
    // This puts the real manager in the place of the scripted recorder that the base SetUp
    // installed, so from here the overlay reports the manager's state.
    ConnectPlatformViews();
    Frames(1);  // the manager's Start asks its service whether it is ready
  }
  void TearDown() override {
    // A test that failed halfway may leave the writer running. It is stopped first, while the
    // folder it writes to is still in place.
    ReplayWriter::Main().Stop();
    RecordingManager::service = savedService;
    NativeShare::onSaved = nullptr;
    TolvaPlugin::showRestoreHint = nullptr;
    AppServices::Main().SetPersistentDataPath(savedData);
    RecordingUiTest::TearDown();
  }
  std::filesystem::path Recording() const { return profile.Path() / RecordingManager::kRecordingFile; }

  RecordingManager::Service savedService;
  std::filesystem::path savedData;
};

TEST_F(RecordingLinkTest, TheToggleWritesTheRunAsAReplayInTheDataFolder) {
  ASSERT_TRUE(RecordingManager::Inst() != nullptr);
  EXPECT_EQ(RecordingUI::status(), RecorderStatus::Ready) << "the desktop records through the replay writer";
  overlay->UpdateStatus();
  toggle->SetIsOn(true);
  EXPECT_TRUE(ReplayWriter::Main().recording());
  EXPECT_EQ(RecordingUI::status(), RecorderStatus::Recording);
  // Gives the replay a few frames with a key held before the run ends.
  Frames(3, [] { Input::ReportKey(Key::Left, true); });
  overlay->OnGameSessionEnd();
  EXPECT_FALSE(ReplayWriter::Main().recording());
  EXPECT_EQ(RecordingUI::status(), RecorderStatus::Ready);
  ReplayFile file;
  std::string error;
  // Loaded after the run has ended and the writer has stopped, so the file on disk is complete.
  // Loading it shows that it is a readable replay and not just a file with the right name.
  ASSERT_TRUE(ReplayFile::Load(Recording().string(), file, error)) << error;
}

TEST_F(RecordingLinkTest, AReplayAlreadyBeingWrittenKeepsItsFile) {
  const std::filesystem::path other = profile.Path() / "other.ddr";
  // The writer handles one file at a time, and this one takes it before the toggle is touched.
  ASSERT_TRUE(ReplayWriter::Main().Start(other.string()));
  LogCapture log;
  // The start is refused, so the overlay's status stays at Ready, a warning goes to the log and no
  // recording file appears.
  toggle->SetIsOn(true);
  EXPECT_EQ(RecordingUI::status(), RecorderStatus::Ready) << "no second recording";
  EXPECT_TRUE(log.Contains("recording could not start"));
  EXPECT_FALSE(std::filesystem::exists(Recording()));
  // The first replay is closed before it is read back, which shows that the refused start did not
  // damage it.
  ReplayWriter::Main().Stop();
  ReplayFile file;
  std::string error;
  EXPECT_TRUE(ReplayFile::Load(other.string(), file, error)) << error;
}

}  // namespace ui_test
