// The popups of the game scene: the order of the callbacks with and without cancelAnimation,
// which buttons show, the zoom-and-fade, the notice box and its coin offer, the timed message.
#include "core/game_fixture.h"

namespace {

// SetUp starts the game before reading the two popup instances, and it keeps them as raw pointers
// for the length of one test. A test that loads the scene again has to fetch them again.
class PopUpTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGame();
    p = PopUp::Instance.get();
    ip = IncentivePopUp::Instance.get();
  }
  zen::Vec3 BoxScale() { return p->popUpBox->transform().localScale(); }
  PopUp* p = nullptr;
  IncentivePopUp* ip = nullptr;
};

TEST_F(PopUpTest, StartsClosed) {
  EXPECT_FALSE(p->IsOpen());
  EXPECT_FALSE(p->canvas->gameObject().activeSelf());
  EXPECT_FALSE(ip->IsOpen());
  EXPECT_FALSE(ip->canvas->gameObject().activeSelf());
}

// Open shows the canvas at once, but IsOpen stays false until the first zoom has ended, so the two
// flags differ during the opening.
TEST_F(PopUpTest, AnimatedOpeningZoomsPastFullSizeAndDimsThePanel) {
  p->Open("T", "D", "YES", "NO", false, nullptr, nullptr);
  EXPECT_TRUE(p->canvas->gameObject().activeSelf());
  EXPECT_FALSE(p->IsOpen());
  EXPECT_LT(BoxScale().x, 0.2f);  // grows from nothing
  float largest = 0;
  int frames = 0;
  // The scale is read after each frame, including the one in which IsOpen turns true, so the peak
  // of 1.1 is not missed. The limit of 60 frames ends the loop if the box never opens.
  while (!p->IsOpen() && frames < 60) {
    Frame();
    ++frames;
    largest = std::max(largest, BoxScale().x);
  }
  EXPECT_NEAR(frames * kFrame, 0.2f, 2 * kFrame);  // open after the first zoom
  EXPECT_NEAR(largest, 1.1f, 1e-4f);
  EXPECT_NEAR(p->panel->color.a, 0.7f, 1e-4f);
  // The box is already open here. This time lets it settle from 1.1 back to 1; z ends at 0 because
  // the expected full size is flat.
  Run(0.25f);
  EXPECT_EQ(BoxScale(), zen::Vec3(1, 1, 0));
}

TEST_F(PopUpTest, SubmitRunsItsCallbackAfterTheBoxHasShrunk) {
  std::vector<std::string> order;
  // The callback writes down its argument and the popup's state at the moment it runs, so one
  // string checks the value, the closed flag and the hidden canvas together.
  p->Open(
      "", "D", "YES", "NO", false,
      [&](bool v) {
        order.push_back(std::string("submit ") + (v ? "true" : "false") +
                        (p->IsOpen() ? " open" : " closed") +
                        (p->canvas->gameObject().activeSelf() ? " shown" : " hidden"));
      },
      [&](bool) { order.push_back("cancel"); });
  Run(0.5f);
  ASSERT_TRUE(Press("PopUpSubmit"));
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(SoundManager::Instance->button->isPlaying());
  // The box is still open 0.2 s after the press, and the callback has run by 0.45 s. A callback
  // fired at the press or halfway through the shrinking would fail here.
  Run(0.2f);
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(p->IsOpen());
  Run(0.25f);
  // Comparing the whole list also proves that submit ran once and that cancel did not run.
  EXPECT_EQ(order, (std::vector<std::string>{"submit true closed hidden"}));
  EXPECT_EQ(BoxScale(), zen::Vec3(0, 0, 0));
}

// The fifth argument of Open is true here. It skips the opening animation and makes submit report
// at the press, while the box is still open; the closing that follows must not report a second
// time.
TEST_F(PopUpTest, WithCancelAnimationSubmitReportsBeforeClosing) {
  std::vector<std::string> order;
  p->Open(
      "Out of Ink!", "Add 3 more units by watching a video ad!", "Yes", "No", true,
      [&](bool) { order.push_back(p->IsOpen() ? "submit while open" : "submit after close"); }, nullptr);
  EXPECT_TRUE(p->IsOpen());  // no opening animation
  EXPECT_EQ(BoxScale(), zen::Vec3(1, 1, 0));
  EXPECT_EQ(p->panel->color.a, 0.7f);
  Frame();
  ASSERT_TRUE(Press("PopUpSubmit"));
  EXPECT_EQ(order, (std::vector<std::string>{"submit while open"}));
  Run(0.5f);
  EXPECT_FALSE(p->IsOpen());
  EXPECT_EQ(order.size(), 1u);
}

// The same flag does not bring cancel forward: its count is still 0 after the press and becomes 1
// only once the closing time has passed.
TEST_F(PopUpTest, CancelRunsTheCancelCallbackAfterClosing) {
  int cancelled = 0, submitted = 0;
  p->Open(
      "", "D", "YES", "NO", true, [&](bool) { ++submitted; }, [&](bool) { ++cancelled; });
  Frame();
  ASSERT_TRUE(Press("PopUpCancel"));
  EXPECT_EQ(cancelled, 0);
  Run(0.45f);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(submitted, 0);
}

TEST_F(PopUpTest, EmptyLabelsHideTheirButtons) {
  struct Case {
    const char *submit, *cancel;
    bool submitShown, cancelShown;
  } cases[] = {
      {"YES", "NO", true, true}, {"OK", "", true, false}, {"", "OK", false, true}, {"", "", false, false}};
  // The box is opened again for each row without being closed, so a button hidden by one row must
  // come back in a later one: "OK"/"" hides cancel, and the next row, ""/"OK", needs it shown
  // again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.submit) + "/" + c.cancel);
    p->Open("", "THERE WAS A PROBLEM CONNECTING TO NETWORK!", c.submit, c.cancel, true, nullptr, nullptr);
    Frame();
    EXPECT_EQ(p->submit->activeSelf(), c.submitShown);
    EXPECT_EQ(p->cancel->activeSelf(), c.cancelShown);
    EXPECT_EQ(Hittable("PopUpSubmit"), c.submitShown);
    EXPECT_EQ(Hittable("PopUpCancel"), c.cancelShown);
    if (c.submitShown) EXPECT_EQ(p->submitTextValue->text(), c.submit);
  }
}

TEST_F(PopUpTest, ReviveBoxOpensAndClosesWithoutAnimation) {
  int closed = 0;
  p->OpenRevivePopUp(nullptr, nullptr);
  EXPECT_TRUE(p->IsOpen());
  EXPECT_TRUE(p->revivePopUp->activeSelf());
  EXPECT_FALSE(p->popUpBox->activeSelf());
  // No frame runs between Close and the checks, so for the revive box the callback and the hiding
  // must both happen inside the call.
  p->Close([&](bool) { ++closed; });
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(p->IsOpen());
  EXPECT_FALSE(p->canvas->gameObject().activeSelf());
}

TEST_F(PopUpTest, FadePanelToOneStartsFromClear) {
  p->OpenWithoutAnimation();
  p->FadePanel(1);
  // Read before any frame has run, so FadePanel itself must clear the panel instead of fading on
  // from the alpha it had.
  EXPECT_LT(p->panel->color.a, 0.1f);
  Run(0.25f);
  EXPECT_EQ(p->panel->color.a, 1.f);
}

TEST_F(PopUpTest, NoticeButtonReportsAfterClosingAndDropsTheShownCharacter) {
  int reported = 0;
  // Adding the bool checks two things: a total of 1 means one call with true, while a call with
  // false would leave 0 and a repeated one would give 2.
  ip->Open("Warning!", "No video ads are available!", "OK", false, [&](bool v) { reported += v; });
  zen::GameObject* character = zen::GameObject::Create("Character");
  // The Ref can still be tested once the object is destroyed, which the raw pointer cannot; it
  // must be empty after the closing.
  zen::Ref<zen::GameObject> ref(character);
  ip->showedCharacter = character;
  Run(0.45f);
  EXPECT_TRUE(ip->IsOpen());
  EXPECT_EQ(ip->titleText->text(), "Warning!");
  EXPECT_EQ(ip->detailsText->text(), "No video ads are available!");
  ASSERT_TRUE(Press("IncentiveButton"));
  EXPECT_EQ(reported, 0);
  Run(0.45f);
  EXPECT_EQ(reported, 1);
  EXPECT_FALSE(ip->IsOpen());
  EXPECT_FALSE(ref);
}

// Unlike PopUp, where an empty label hides the button, an empty label here leaves the old text in
// place. The details are replaced all the same.
TEST_F(PopUpTest, EmptyButtonLabelKeepsThePreviousOne) {
  ip->Open("", "50 COINS!", "COLLECT", false, nullptr);
  ip->Open("", "25 COINS!", "", false, nullptr);
  EXPECT_EQ(ip->buttonTextValue->text(), "COLLECT");
  EXPECT_EQ(ip->detailsText->text(), "25 COINS!");
}

TEST_F(PopUpTest, CoinOfferShowsTheVideoButtonOnlyWhenAVideoIsReady) {
  IncentivePopUp::isVideoAvailable = [] { return false; };
  ip->OpenCoinPopUp();
  Run(0.45f);
  EXPECT_TRUE(ip->coinPopUpBox->activeSelf());
  EXPECT_FALSE(ip->popUpBox->activeSelf());
  EXPECT_FALSE(ip->watchAd->activeSelf());
  EXPECT_EQ(ip->coinPopUpBox->transform().localScale(), zen::Vec3(1, 1, 1));
  ASSERT_TRUE(Press("CoinPopUpClose"));
  Run(0.45f);
  EXPECT_FALSE(ip->IsOpen());
  // The answer changes between two openings of the same popup, so it has to be asked at each
  // opening and not remembered from the first.
  IncentivePopUp::isVideoAvailable = [] { return true; };
  // The key is held for a single frame, which is enough to open the offer again.
  zen::InputFeed::Key(zen::KeyCode::C, true);
  Frame();
  zen::InputFeed::Key(zen::KeyCode::C, false);
  Run(0.45f);
  EXPECT_TRUE(ip->IsOpen());
  EXPECT_TRUE(ip->watchAd->activeSelf());
}

TEST_F(PopUpTest, MessageHidesAfterThreeSecondsAndANewOneReplacesIt) {
  UIMessage* m = UIMessage::Instance.get();
  zen::GameObject* a = m->emptyCartWarning.get();
  zen::GameObject* b = zen::GameObject::Create("Other");
  // Hidden first, so that finding it active later proves Show turned it on.
  b->SetActive(false);
  m->Show(a);
  EXPECT_TRUE(a->activeSelf());
  Run(2.f);
  m->Show(b);
  EXPECT_FALSE(a->activeSelf());  // not left on screen for good
  EXPECT_TRUE(b->activeSelf());
  // The first message began at 0 s and would have ended at 3 s; the second began at 2 s and ends
  // at 5 s. At 4.5 s it must still show, and at 5.1 s it must be gone.
  Run(2.5f);
  EXPECT_TRUE(b->activeSelf());  // the timer restarted
  Run(0.6f);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(m->isShowing);
}

}  // namespace
