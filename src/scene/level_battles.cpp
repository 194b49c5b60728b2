/*
 * Plays a level through the real game scene by feeding it pointer events, and reports how the
 * battle ended. Enter builds a fresh world and takes it from the menu to the pre-game. From there
 * Setup reads the ink, the troops and the drawing area, or Fight draws the strokes, presses go and
 * steps frames to the end. PlayFromSetup keeps an entered world and forks a child to fight in a
 * copy of it, the result coming back over a pipe as a BattleRecord. The hub, the preferences, the
 * input and the GlobalData flags are process-wide, so Enter resets them before the scene is built.
 */
#include "scene/level_battles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "core/controller.h"
#include "core/global_data.h"
#include "levels/deploy_button_view.h"
#include "levels/deployment_settings.h"
#include "levels/draw_controller.h"
#include "levels/environment_controller.h"
#include "levels/level_controller.h"
#include "levels/level_data.h"
#include "levels/level_view.h"
#include "levels/player_controller.h"
#include "levels/troop_unlocks.h"
#include "platform/audio/audio_system.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input.h"
#include "platform/input/input_feed.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "scene/game_scene.h"
#include "ui/ui_controller.h"

namespace {

// The game's window size: the pre-game camera and the deploy bar stand where a player sees them.
constexpr int kScreenWidth = 540, kScreenHeight = 960;
// Frames of the menu and the pre-game are the headless driver's.
constexpr float kUiFrame = 1 / 60.f;

Controller* Hub() { return Controller::self.get(); }

bool Unlocked(const LevelController& levels, const DeployButtonView& b) {
  return b.gameObject().activeInHierarchy() && !levels.IsLocked(b);
}

}  // namespace

// Rounds down rather than towards zero, so a point just outside the low edge is refused: with xMin
// -4, x = -4.1 gives -0.4, which floors to -1, while a bare cast would give cell 0. Cells are
// stored row by row along x, so x = -3.4 is column 2 of its row.
bool LevelSetup::Drawable(float x, float z) const {
  const int i = int(std::floor((x - xMin) / GRID)), k = int(std::floor((z - zMin) / GRID));
  if (i < 0 || k < 0 || i >= gridX || k >= gridZ) return false;
  return drawable[size_t(k) * size_t(gridX) + size_t(i)];
}

LevelBattles::LevelBattles() { zen::Prefs::OpenInMemory(); }

void LevelBattles::NewWorld() {
  // Every battle in a world of its own: the engine's subsystems (physics, puppets, navigation,
  // pools) start empty, so no battle sees what the one before left.
  world_.reset();
  Controller::self = nullptr;
  world_ = std::make_unique<zen::World>();
  world_->MakeCurrent();
  // Enter loads the scene by this name, so its builder has to be registered before that.
  world_->SetSceneBuilder(GAME_SCENE, BuildGameScene);
  // A battle of the bot is heard by nobody; its sounds still run their course.
  world_->GetOrAddSubsystem<zen::AudioSystem>().SetOutput(zen::AudioOutput::None);
  // Nor seen: only frames asked for would be drawn, as in a headless run (the deploy bar's troop
  // pictures are not tried, and not warned about, at every set-up).
  world_->GetOrAddSubsystem<zen::Renderer>().drawEveryFrame = false;
}

// Controller::self is static and outlives this object, so it is cleared once the world is gone.
LevelBattles::~LevelBattles() {
  world_.reset();
  Controller::self = nullptr;
}

// All stepping goes through here, which keeps frames_ complete.
void LevelBattles::Frame(float dt) {
  world_->Frame(dt);
  zen::UiDrawQueue::Clear();  // no renderer drains it
  ++frames_;
}

// Presses a button as a finger would, so a covered or hidden one gives false. True means the
// events were fed, not that the game reacted; Enter therefore checks the pre-game flag afterwards.
bool LevelBattles::Press(const std::string& name) {
  zen::EventSystem* es = zen::EventSystem::current();
  if (!es) return false;
  auto names = es->HittableButtons();
  if (std::find(names.begin(), names.end(), name) == names.end()) return false;
  for (zen::Button* b : zen::FindObjectsOfType<zen::Button>()) {
    if (b->gameObject().name() != name) continue;
    const zen::Vec2 c = b->GetComponent<zen::RectTransform>()->screenCenter();
    // Down and up fall in separate frames, so the scene sees a press and then a release.
    zen::InputFeed::PointerDown(c.x, c.y);
    Frame(kUiFrame);
    zen::InputFeed::PointerUp(c.x, c.y);
    Frame(kUiFrame);
    return true;
  }
  return false;
}

bool LevelBattles::PressTroop(int troop) {
  const std::string button = "DeployButton_" + std::to_string(troop);
  if (Press(button)) return true;
  // A button scrolled out of the bar's view: the player swipes the bar to it first.
  Controller* hub = Hub();
  if (!hub || !hub->uiController) return false;
  hub->uiController->SetDeployButtonsHolder(troop);
  // One frame lets the moved bar settle before the second hit test.
  Frame(kUiFrame);
  return Press(button);
}

// The order matters: store, flags, clock, screen size and random seed are set before the world is
// built, so the scene starts from them and not from what the last battle left.
std::string LevelBattles::Enter(int level, uint64_t seed) {
  const DeploymentSettings& settings = DeploymentSettings::Get();
  if (level < 0 || level >= settings.maxLevel)
    return "no level " + std::to_string(level) + " (levels 0 to " + std::to_string(settings.maxLevel - 1) +
           ")";
  // A fresh player's store on reaching the level: its index, the troops play has unlocked, the
  // scenery of that level.
  zen::Prefs::OpenInMemory();
  zen::Prefs::SetInt(LevelController::LEVEL_KEY, level);
  // Item keys count from one: troop 0 is stored under the prefix followed by 1.
  for (int t : TroopUnlocks::UnlockedOnReaching(level))
    zen::Prefs::SetInt(LevelController::ITEM_PREFIX + std::to_string(t + 1), 1);
  zen::Prefs::SetInt(EnvironmentController::ENVIRONMENT_KEY,
                     EnvironmentController::EnvironmentOnReaching(level, settings.maxEnvironment));
  GlobalData::isInPreGame = GlobalData::isInGamePlay = GlobalData::isGameOver = false;
  GlobalData::isInPause = GlobalData::isReviveTaken = GlobalData::isInPurchasePage = GlobalData::isToMove =
      false;
  LevelController::onRetry = false;
  LevelController::lastLevelIndex = 0;
  zen::Input::Reset();
  zen::Time::Reset();
  zen::Screen::SetSize(kScreenWidth, kScreenHeight);
  zen::Random::InitState(seed);
  NewWorld();
  world_->LoadSceneImmediate(GAME_SCENE);
  Frame(kUiFrame);
  for (int i = 0; i < 12; ++i) Frame(kUiFrame);  // the menu settles (0.2 s)
  if (!Press("PlayButton")) return "the play button cannot be pressed";
  // 18 frames are 0.3 s, which leaves a margin over the 0.2 s.
  for (int i = 0; i < 18; ++i) Frame(kUiFrame);  // drawing is armed after 0.2 s
  if (!GlobalData::isInPreGame) return "play did not start the pre-game";
  // Setup and Fight use the hub without testing it, so a level that did not load has to be
  // reported here.
  Controller* hub = Hub();
  if (!hub || !hub->levelController || !hub->levelController->currentLevelView)
    return "the level template " + std::to_string(level) + " did not load (see the log)";
  return {};
}

// Enters with the fixed seed 1, and writes `out` only on success.
bool LevelBattles::Setup(int level, LevelSetup& out, std::string& error) {
  setUpLevel_ = -1;  // read from below (a hit test lays the UI out again)
  error = Enter(level, 1);
  if (!error.empty()) return false;
  Controller* hub = Hub();
  LevelController& levels = *hub->levelController;
  DrawController& draw = *hub->drawController;
  LevelSetup s;
  s.level = level;
  s.totalInk = draw.totalAvailableInk;
  s.enemies = PlayerView::CountAlive(hub->playerController->opponentPlayerViews);
  for (auto& b : levels.buttons)
    if (b && Unlocked(levels, *b)) {
      // Both lists grow together, so one index serves a troop and its ink.
      s.troops.push_back(b->index);
      s.troopInk.push_back(b->maxInk);
    }
  if (s.troops.empty()) {
    error = "no troop is unlocked on reaching level " + std::to_string(level);
    return false;
  }
  // The area is symmetric about x = 0, and the smaller of the value and its negation is the left
  // edge whatever sign is stored: 4 and -4 both give -4 to 4.
  s.xMin = std::min(draw.minXToDraw, -draw.minXToDraw);
  s.xMax = -s.xMin;
  s.zMin = std::min(draw.minZToDraw, draw.maxZToDraw);
  s.zMax = std::max(draw.minZToDraw, draw.maxZToDraw);
  s.minDistance = draw.minDistanceToDraw;
  // Rounded up so that a partial last cell is kept: a width of 8.1 is 32.4 cells and gives 33. At
  // least one cell remains even for an empty area.
  s.gridX = std::max(1, int(std::ceil((s.xMax - s.xMin) / LevelSetup::GRID)));
  s.gridZ = std::max(1, int(std::ceil((s.zMax - s.zMin) / LevelSetup::GRID)));
  s.drawable.assign(size_t(s.gridX) * size_t(s.gridZ), false);
  const zen::Camera* cam = zen::Camera::main();
  // A cell is drawable where it is on screen and no UI of the drawing canvas covers it (as
  // GameBehaviour::IsPointerOverUIObject tells a finger), all cells in one walk of the canvas.
  std::vector<size_t> cells;
  std::vector<zen::Vec2> points;
  for (int k = 0; k < s.gridZ; ++k)
    for (int i = 0; i < s.gridX; ++i) {
      // A cell is judged by its centre: the first lies 0.125 in from xMin and zMin.
      const zen::Vec3 ground{s.xMin + (float(i) + 0.5f) * LevelSetup::GRID, 0,
                             s.zMin + (float(k) + 0.5f) * LevelSetup::GRID};
      // Without a camera the point fails the screen test below, so no cell is drawable.
      const zen::Vec3 at = cam ? cam->WorldToScreenPoint(ground) : zen::Vec3{-1, -1, -1};
      // A point behind the camera can still project into the window, hence the test on z.
      const bool onScreen =
          at.z > 0 && at.x >= 0 && at.y >= 0 && at.x < float(kScreenWidth) && at.y < float(kScreenHeight);
      if (!onScreen) continue;
      cells.push_back(size_t(k) * size_t(s.gridX) + size_t(i));
      points.push_back({at.x, at.y});
    }
  // Starts as uncovered: without a canvas or raycaster, the cells on screen all count as drawable.
  std::vector<char> covered(points.size(), 0);
  if (const zen::Canvas* canvas = draw.canvas.get())
    if (const auto* raycaster = canvas->GetComponent<zen::GraphicRaycaster>())
      raycaster->ArePointsOverUI(points, covered);
  for (size_t n = 0; n < cells.size(); ++n) s.drawable[cells[n]] = !covered[n];
  LevelData data;
  const std::string file = std::string(LevelData::PREFAB_PATH) + std::to_string(level) + ".json";
  // The title is optional; a file that is absent or does not parse leaves it empty without failing
  // the set-up.
  if (auto text = zen::Resources::LoadText(file); text && LevelData::Parse(*text, file, data))
    s.title = data.title;
  out = std::move(s);
  return true;
}

BattleOutcome LevelBattles::Play(int level, const std::vector<DrawnStroke>& strokes, uint64_t seed,
                                 double timeout) {
  // The fight uses the world up, so PlayFromSetup must not take it for a fresh set-up.
  setUpLevel_ = -1;
  BattleOutcome out;
  out.error = Enter(level, seed);
  if (!out.error.empty()) return out;
  return Fight(strokes, timeout);
}

BattleOutcome LevelBattles::PlayFromSetup(int level, const std::vector<DrawnStroke>& strokes, uint64_t seed,
                                          double timeout) {
  if (setUpLevel_ != level || setUpSeed_ != seed) {
    // Cleared before Enter, so a failed set-up is not mistaken for a ready one on the next call.
    setUpLevel_ = -1;
    BattleOutcome failed;
    failed.error = Enter(level, seed);
    if (!failed.error.empty()) return failed;
    setUpLevel_ = level;
    setUpSeed_ = seed;
  }
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  int fd[2];
  if (pipe(fd) != 0) return Play(level, strokes, seed, timeout);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fd[0]);
    close(fd[1]);
    return Play(level, strokes, seed, timeout);
  }
  if (pid == 0) {
    // The child fights in its copy of the set-up world and leaves without tearing it down.
    close(fd[0]);
    // The child inherits the parent's count, so only the difference is its own.
    const long before = frames_;
    const BattleOutcome o = Fight(strokes, timeout);
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit flushes no streams, hence the flushes above. Status 0 tells the parent that the whole
    // record was written.
    _exit(BattleRecord::Of(0, o, frames_ - before).Write(fd[1]) ? 0 : 1);
  }
  // With its own write end open, the parent would never see the pipe end if the child died, and
  // the read would hang.
  close(fd[1]);
  BattleRecord r{};
  const bool got = r.Read(fd[0]);
  close(fd[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Any failure of the child falls back to the same level, strokes and seed in this process.
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return Play(level, strokes, seed, timeout);
  frames_ += r.frames;
  return r.Outcome();
}

// Needs a world that Enter has just brought to the pre-game.
BattleOutcome LevelBattles::Fight(const std::vector<DrawnStroke>& strokes, double timeout) {
  BattleOutcome out;
  Controller* hub = Hub();
  PlayerController& players = *hub->playerController;
  const zen::Camera* cam = zen::Camera::main();
  for (const DrawnStroke& s : strokes) {
    if (s.points.empty()) continue;
    if (!PressTroop(s.troop)) {
      out.error = "the troop button " + std::to_string(s.troop) + " cannot be pressed";
      return out;
    }
    zen::Vec3 at{};
    for (size_t i = 0; i < s.points.size(); ++i) {
      // A stroke point's y is the world's z; the ground is at height 0.
      at = cam->WorldToScreenPoint({s.points[i].x, 0, s.points[i].y});
      if (i == 0)
        zen::InputFeed::PointerDown(at.x, at.y);
      else
        zen::InputFeed::PointerMove(at.x, at.y);
      // One frame per point, so that the game handles the points one by one.
      Frame(kUiFrame);
    }
    zen::InputFeed::PointerUp(at.x, at.y);
    Frame(kUiFrame);
  }
  // Counted before go, while nobody has died yet; the early returns below report these numbers as
  // the final ones.
  out.deployed = PlayerView::CountAlive(players.selfPlayers);
  out.enemies = PlayerView::CountAlive(players.opponentPlayerViews);
  out.ownAlive = out.deployed;
  out.enemyAlive = out.enemies;
  // Without a soldier there is no battle to start: the drawing lost.
  if (out.deployed == 0) return out;
  if (!Press("GoButton")) {
    out.error = "the go button cannot be pressed";
    return out;
  }
  const double start = zen::Time::timeAsDouble();
  double lastDeath = start;
  int alive = out.deployed + out.enemies;
  while (!GlobalData::isGameOver && zen::Time::timeAsDouble() - start < timeout) {
    Frame(BATTLE_FRAME);
    const int now =
        PlayerView::CountAlive(players.selfPlayers) + PlayerView::CountAlive(players.opponentPlayerViews);
    // Any change in the combined count restarts the stand-off clock. At 0.02 s a frame, 40 s
    // without a change is about 2000 frames.
    if (now != alive) {
      alive = now;
      lastDeath = zen::Time::timeAsDouble();
    } else if (zen::Time::timeAsDouble() - lastDeath >= STANDOFF) {
      out.standOff = true;
      break;
    }
  }
  out.seconds = zen::Time::timeAsDouble() - start;
  // A timeout or a stand-off leaves the flag unset, so both count as undecided and never as a
  // victory.
  out.decided = GlobalData::isGameOver;
  out.victory = out.decided && hub->battleController && hub->battleController->selfVictory;
  out.ownAlive = PlayerView::CountAlive(players.selfPlayers);
  out.enemyAlive = PlayerView::CountAlive(players.opponentPlayerViews);
  return out;
}

BattleRecord BattleRecord::Of(int index, const BattleOutcome& o, long frames) {
  // Zeroed first, so the bytes after a short error text are defined when the record is sent raw.
  BattleRecord r{};
  r.index = index;
  r.decided = o.decided;
  r.victory = o.victory;
  r.standOff = o.standOff;
  r.deployed = o.deployed;
  r.ownAlive = o.ownAlive;
  r.enemies = o.enemies;
  r.enemyAlive = o.enemyAlive;
  r.seconds = o.seconds;
  r.frames = frames;
  // Longer messages are cut to 159 characters and the terminator.
  std::snprintf(r.error, sizeof r.error, "%s", o.error.c_str());
  return r;
}

BattleOutcome BattleRecord::Outcome() const {
  BattleOutcome o;
  o.decided = decided;
  o.victory = victory;
  o.standOff = standOff;
  o.deployed = deployed;
  o.ownAlive = ownAlive;
  o.enemies = enemies;
  o.enemyAlive = enemyAlive;
  o.seconds = seconds;
  // The length is bounded by the array, so the text needs no terminator to be read within it.
  o.error = std::string(error, strnlen(error, sizeof error));
  return o;
}

// Sends the bytes in memory as they are, which works because both ends are forks of one program
// and share its layout. A write may take only part of them, so the loop goes on from where it
// stopped.
bool BattleRecord::Write(int fd) const {
  const char* p = reinterpret_cast<const char*>(this);
  size_t n = sizeof *this;
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Blocks until a full record has arrived. On false the record may be partly filled and must not be
// used.
bool BattleRecord::Read(int fd) {
  char* p = reinterpret_cast<char*>(this);
  size_t got = 0;
  while (got < sizeof *this) {
    const ssize_t m = read(fd, p + got, sizeof *this - got);
    if (m < 0 && errno == EINTR) continue;
    if (m <= 0) return false;
    got += size_t(m);
  }
  return true;
}
