#include "board/BubbleController.h"

#include <algorithm>
#include <map>

#include "board/Bubble.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/LevelPlay.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "progress/Settings.h"

namespace fw {
namespace {
// Sorts the bubbles left to right, bottom to top, and deals their colours out again in runs, so
// that neighbours share a colour; each bubble pulses once as it changes.
void DealColoursByPosition(std::vector<Bubble*>& board) {
  std::vector<BubbleType> types;
  for (Bubble* b : board) types.push_back(b->type);
  std::sort(types.begin(), types.end());
  std::sort(board.begin(), board.end(), [](Bubble* a, Bubble* b) {
    const Vec3 pa = a->Object().Position(), pb = b->Object().Position();
    return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
  });
  for (size_t i = 0; i < board.size(); ++i) {
    board[i]->SetType(types[i]);
    const Vec3 rest = board[i]->Object().LocalScale();
    Tweens::Scale(board[i]->Object(), rest * 1.2f, 0.15f).WithLoops(2, LoopType::Yoyo);
  }
}
constexpr float kRestSpeed = 0.08f;  // metres per second below which a bubble is still
// Numbers the group searches of every controller: pooled bubbles outlive a scene's controller
// and keep the mark of their last search.
uint64_t gGroupSearches = 0;

// Whether the counter has run out. A level without a move limit starts at 0 and takes taps all
// the same (each move ends the play as lost), so at 0 its counter has not run out: a board no tap
// can change must still end such a play.
bool OutOfMoves(const InputManager& input, const LevelManager* lm) {
  const bool noLimit = lm && lm->CurrentLevel() && lm->CurrentLevel()->moves == 0;
  return input.GetMovesLeft() <= 0 && !(noLimit && input.GetMovesLeft() == 0);
}
}  // namespace

void BubbleController::ListenTo(LevelPlay& thePlay) {
  play = &thePlay;
  const Ref<BubbleController> self(this);
  thePlay.started.Subscribe([self] {
    if (BubbleController* bc = self.Get()) bc->CreateBubbles();
  });
  thePlay.picked.Subscribe([self](Collider& hit) {
    BubbleController* bc = self.Get();
    if (!bc) return;
    if (Bubble* bubble = hit.Object().Get<Bubble>()) bc->CheckBubble(bubble, true);
  });
  thePlay.ended.Subscribe([self](const PlayResult&) {
    BubbleController* bc = self.Get();
    if (!bc) return;
    if (bc->blocker) bc->blocker->SetActive(true);
    bc->ClearBubbleStack();
  });
}

void BubbleController::FillBubbleStack() {
  play->bag.clear();
  const LevelMapData* map = levelManager->GetCurrentLevelMapData();
  if (!map) return;
  for (const LevelBubbleData& record : map->GetBubbleStack())
    for (int i = 0; i < record.count; ++i) play->bag.push_back(record.type);
}

BubbleType BubbleController::RandomBubbleTypeFromStack() {
  if (play->bag.empty()) FillBubbleStack();
  if (play->bag.empty()) return BubbleType::Blue;  // content checks rule out an empty recipe
  const int at = Random::Range(0, static_cast<int>(play->bag.size()));
  const BubbleType type = play->bag[static_cast<size_t>(at)];
  play->bag.erase(play->bag.begin() + at);
  return type;
}

void BubbleController::Awake() {
  // Room for more than a board ever holds, taken at the scene load: a big pop or blast later
  // in the play then takes nothing from the heap.
  constexpr size_t kRoom = 256;
  bubblesToPop.reserve(kRoom);
  neighbourQuery.reserve(kRoom);
}

void BubbleController::CreateBubbles() {
  FillBubbleStack();
  const size_t n = play->bag.size();
  for (size_t i = 0; i < n; ++i) CreateBubble(RandomBubbleTypeFromStack());
  ScheduleCall("CreateDropObjects", kDropObjectsDelay, [this] {
    CreateDropObjects();
    dropObjectsReleased = true;
  });
}

void BubbleController::CreateRandomBubble() { CreateBubble(RandomBubbleTypeFromStack()); }

void BubbleController::CreateBubble(BubbleType type) {
  Bubble* bubble = pool->GetBubbleFromPool(type);
  bubble->Object().SetParent(bubblesParent, true);
}

void BubbleController::CreateExplosiveBubble(int mergedBubbles) {
  ExplosiveBubble* bubble = pool->GetExplosiveBubbleFromPool(mergedBubbles);
  bubble->Object().SetParent(bubblesParent, true);
}

void BubbleController::CreateDropObjects() {
  for (const auto& goal : levelManager->CurrentLevel()->GetGoals()) {
    if (goal->type != GoalType::DropObject) continue;
    for (int i = 0; i < goal->score; ++i) pool->GetDropObjectFromPool();
  }
}

void BubbleController::ClearBubbleStack() { play->bag.clear(); }
const std::vector<BubbleType>& BubbleController::BubbleStack() const { return play->bag; }

void BubbleController::CheckBubble(Bubble* bubble, bool inputDetected) {
  if (!bubble) return;
  if (bubble->IsExplosive()) {
    auto* explosive = static_cast<ExplosiveBubble*>(bubble);
    // One blink per bubble: a second tap while it blinks would explode a parked bubble.
    if (explosive->isBlinking || !explosive->isCollisionDetectionActive) return;
    explosive->isBlinking = true;
    bubble->bubbleRigidbody->SetKinematic(true);
    const Vec3 half = bubble->Object().LocalScale() * 0.5f;
    const Ref<ExplosiveBubble> ref(explosive);
    Tweens::Scale(bubble->Object(), half, kBlinkSeconds)
        .WithLoops(2, LoopType::Yoyo)
        .OnComplete([this, ref, inputDetected] {
          ExplosiveBubble* b = ref.Get();
          // Taken off the board while it blinked (a reload parks everything): it has no blast.
          if (!b || !b->Object().ActiveInHierarchy()) return;
          CollectAfterBlink(b, inputDetected);
          // The blast has normally parked it by now; a parked bubble stays kinematic.
          if (b->Object().ActiveInHierarchy()) b->bubbleRigidbody->SetKinematic(false);
        });
    return;
  }
  CollectAfterBlink(bubble, inputDetected);
}

void BubbleController::CollectAfterBlink(Bubble* bubble, bool inputDetected) {
  checkBubble = bubble;
  AddBubbleToPopList(bubble, true);
  // A tapped explosive bubble takes its move when its blink ends, also when the level was
  // completed meanwhile (the counter may then go below 0); the stars were fixed at completion.
  if (inputDetected && bubblesToPop.size() >= 2 && inputManager) {
    inputManager->SetMovesLeft(inputManager->GetMovesLeft() - 1);
    if (play) play->movesChanged();
  } else if (inputDetected && bubblesToPop.size() == 1 && !bubble->IsExplosive()) {
    // A lone bubble is not collected and costs no move, but the tap must not look missed.
    // With reduced motion the sound alone answers.
    if (!Settings::ReducedMotion())
      Tweens::ShakeRotation(bubble->Object(), kWiggleSeconds, kWiggleDegrees, 8, 0);
    Audio::Play(Sound::Nudge, 0.5f);
  }
  PopBubbles();
}

void BubbleController::AddBubbleToPopList(Bubble* bubble, bool checkOwnNeighbours) {
  // Already on the list: its slot says so, and the list agrees (a list cleared or swapped
  // since no longer does).
  const size_t slot = bubble->popListSlot;
  if (slot < bubblesToPop.size() && bubblesToPop[slot] == bubble) return;
  bubble->popListSlot = bubblesToPop.size();
  bubblesToPop.push_back(bubble);
  if (checkOwnNeighbours) bubble->CheckNeighbours();
}

void BubbleController::PopBubbles() {
  const size_t count = bubblesToPop.size();
  if (checkBubble) {
    // The list is taken out first: popping may start another check (it never does today,
    // but a pop must not see its own list change under it).
    std::vector<Bubble*> list;
    list.swap(bubblesToPop);
    if (count >= kMergeThreshold && !checkBubble->IsExplosive()) {
      MergeBubbles(list);
    } else if (count >= 2 || checkBubble->IsExplosive()) {
      for (Bubble* b : list) {
        const bool explosive = b->IsExplosive();
        b->Pop(true);
        if (!explosive) CreateBubble(RandomBubbleTypeFromStack());
      }
    }
    list.clear();
    if (bubblesToPop.empty()) bubblesToPop.swap(list);  // keep the capacity for the next check
    bubblesToPop.clear();
  }
  if (count >= 2 && gameManager) gameManager->CheckGameStateWithDelay(kStateCheckDelay);
  settledFor = 0;
}

namespace {

std::vector<Bubble*> OrdinaryBubblesOnBoard(const PoolingManager* pool) {
  std::vector<Bubble*> out;
  if (!pool) return out;
  for (const Ref<Bubble>& ref : pool->Bubbles())
    if (Bubble* b = ref.Get();
        b && b->bubbleCollider->Enabled() && b->Object().ActiveInHierarchy() && !b->IsExplosive())
      out.push_back(b);
  return out;
}

}  // namespace

int BubbleController::BoosterBlast() {
  std::vector<Bubble*> board = OrdinaryBubblesOnBoard(pool);
  if (board.empty() || !levelManager) return 0;
  // The colour a goal in view wants with the most bubbles on the board, else the commonest.
  std::map<BubbleType, int> count;
  for (Bubble* b : board) ++count[b->type];
  BubbleType pick = board.front()->type;
  int best = -1;
  for (const bool wanted : {true, false}) {
    for (const auto& [type, n] : count) {
      if (wanted &&
          !levelManager->GetRegisteredGoalListenerTransform(GameManager::GetGoalTypeFromBubbleType(type)))
        continue;
      if (n > best) {
        best = n;
        pick = type;
      }
    }
    if (best >= 0) break;
  }
  int popped = 0;
  for (Bubble* b : board) {
    if (b->type != pick) continue;
    b->Pop(true);
    CreateBubble(RandomBubbleTypeFromStack());
    ++popped;
  }
  Audio::Play(Sound::Blast);
  // As after any collection: the goals may be met now.
  if (popped && gameManager) gameManager->CheckGameStateWithDelay(kStateCheckDelay);
  settledFor = 0;
  return popped;
}

bool BubbleController::BoosterShuffle() {
  std::vector<Bubble*> board = OrdinaryBubblesOnBoard(pool);
  if (board.size() < 2) return false;
  DealColoursByPosition(board);
  settledFor = 0;
  return true;
}

void BubbleController::MergeBubbles(const std::vector<Bubble*>& mergedBubbles) {
  explosiveBubblePosiiton = mergedBubbles.front()->Object().Position().xy();
  if (gameManager && !gameManager->IsFinished()) ++gameManager->scoreTally.merges;
  for (Bubble* b : mergedBubbles) {
    b->Pop(true);
    CreateBubble(RandomBubbleTypeFromStack());
  }
  CreateExplosiveBubble(static_cast<int>(mergedBubbles.size()));
  Audio::Play(Sound::Merge);
}

void BubbleController::MergeExplosiveBubbles(ExplosiveBubble* bubble0, ExplosiveBubble* bubble1) {
  const Vec2 mid = (bubble0->Object().Position().xy() + bubble1->Object().Position().xy()) * 0.5f;
  if (!bubble0->isCollisionDetectionActive || !bubble1->isCollisionDetectionActive) return;
  // A blink the player started wins over a merge that bumps into it.
  if (bubble0->isBlinking || bubble1->isBlinking) return;
  const PhysicsLayer merging = Physics::Layer("MergingBubble");
  bubble0->Object().SetLayer(merging);
  bubble0->isCollisionDetectionActive = false;
  bubble1->Object().SetLayer(merging);
  bubble1->isCollisionDetectionActive = false;
  const Ref<ExplosiveBubble> r0(bubble0), r1(bubble1);
  Tweens::Move(bubble1->Object(), Vec3(mid, 0), ExplosiveBubble::kMergeSeconds);
  Tweens::Move(bubble0->Object(), Vec3(mid, 0), ExplosiveBubble::kMergeSeconds).OnComplete([r0, r1] {
    ExplosiveBubble* b0 = r0.Get();
    ExplosiveBubble* b1 = r1.Get();
    const PhysicsLayer bubbleLayer = Physics::Layer("Bubble");
    // Either may have been parked meanwhile (a blast, a reload), or handed out again.
    const bool alive0 = b0 && b0->Object().ActiveInHierarchy();
    const bool alive1 = b1 && b1->Object().ActiveInHierarchy();
    if (!alive0 || !alive1) {
      // One of them went meanwhile; the other simply stays what it was.
      if (alive0) {
        b0->Object().SetLayer(bubbleLayer);
        b0->isCollisionDetectionActive = true;
      }
      if (alive1) {
        b1->Object().SetLayer(bubbleLayer);
        b1->isCollisionDetectionActive = true;
      }
      return;
    }
    b0->SetType(b0, b1);
    b0->Object().SetLayer(bubbleLayer);
    b0->isCollisionDetectionActive = true;
    b1->Pop(false);
    b1->Object().SetLayer(bubbleLayer);
    Audio::Play(Sound::Merge);
  });
}

void BubbleController::FindGroups(std::vector<Group>& out, std::vector<Bubble*>* explosives) const {
  out.clear();
  if (!pool) return;
  SearchGroups(&out, false);
  if (explosives) {
    explosives->clear();
    for (const Ref<ExplosiveBubble>& ref : pool->ExplosiveBubbles())
      if (ExplosiveBubble* e = ref.Get();
          e && e->Object().ActiveInHierarchy() && e->isCollisionDetectionActive)
        explosives->push_back(e);
  }
}

bool BubbleController::SearchGroups(std::vector<Group>* out, bool stopAtMove, Pair* pair) const {
  if (!pool) return false;
  // A bubble is seen in this search once its mark is this search's number.
  const uint64_t search = ++gGroupSearches;
  const std::vector<Ref<Bubble>>& bubbles = pool->Bubbles();
  for (size_t i = 0; i < bubbles.size(); ++i) {
    Bubble* start = bubbles[i].Get();
    if (!start || start->groupSearch == search || !start->bubbleCollider->Enabled() ||
        !start->Object().ActiveInHierarchy())
      continue;
    Group g{start, 1, start->type};
    start->groupSearch = search;
    Bubble* second = nullptr;
    const bool whole = groupWalk.Walk(*start, bubbleLayer, *pool, [&](Bubble& n) {
      if (n.groupSearch == search) return GroupWalk::Enter::Skip;
      if (stopAtMove) {  // the group has two already
        second = &n;
        return GroupWalk::Enter::Stop;
      }
      n.groupSearch = search;
      ++g.size;
      return GroupWalk::Enter::Go;
    });
    if (!whole) {
      if (pair && second) {
        const auto at = std::find(bubbles.begin(), bubbles.end(), Ref<Bubble>(second));
        *pair = {start, second, i, static_cast<size_t>(at - bubbles.begin())};
      }
      return true;
    }
    if (out) out->push_back(g);
    if (g.size >= 2 && stopAtMove) return true;
  }
  return false;
}

// The search starts a walk from each bubble in use on the board in the pool's order, and with
// stopAtMove the walk ends at the first bubble of its kind that it meets unmarked (only the
// starts are marked). So two bubbles in use, on the board, of one kind, each within the
// other's reach, make it find a move: if nothing before, the walk from the first of them meets
// the second, not yet a start.
bool BubbleController::PairStands(const Pair& pair) const {
  Bubble* a = pair.a.Get();
  Bubble* b = pair.b.Get();
  if (!pool || !a || !b || a == b || a->type != b->type) return false;
  const std::vector<Ref<Bubble>>& bubbles = pool->Bubbles();
  if (pair.atA >= bubbles.size() || pair.atB >= bubbles.size() || bubbles[pair.atA].Get() != a ||
      bubbles[pair.atB].Get() != b)
    return false;
  for (Bubble* x : {a, b})
    if (!x->bubbleCollider || !x->bubbleCollider->Enabled() || !x->Object().ActiveInHierarchy() ||
        pool->GetBubble(x->Object().Id()) != x)
      return false;
  return Physics::CircleReaches(a->Object().Position().xy(), Bubble::kNeighbourRadius, bubbleLayer,
                                b->Object()) &&
         Physics::CircleReaches(b->Object().Position().xy(), Bubble::kNeighbourRadius, bubbleLayer,
                                a->Object());
}

bool BubbleController::AnyMove() {
  if (PairStands(lastPair)) return true;
  lastPair = {};
  return SearchGroups(nullptr, true, &lastPair);
}

int BubbleController::BubblesOnBoard() const {
  if (!pool) return 0;
  int n = 0;
  for (const Ref<Bubble>& ref : pool->Bubbles())
    if (Bubble* b = ref.Get(); b && b->bubbleCollider->Enabled()) ++n;
  return n + static_cast<int>(pool->ExplosiveBubbles().size());
}

void BubbleController::Update() {
  if (!pool) return;
  // One pass for both: whether any bubble on the board moves, and how many there are.
  // A body that sleeps does not move, so a world asleep spares the look at each bubble; and
  // their number is what it was while no bubble came, went or was switched, so in motion the
  // look stops at the first bubble that moves.
  bool moving = false;
  const bool anyAwake = Physics::AnyBodyMayBeAwake();
  const bool recount = countedAt != SceneObject::StructureChanges();
  if (anyAwake || recount) {
    int onBoard = 0;
    for (const Ref<Bubble>& ref : pool->Bubbles()) {
      Bubble* b = ref.Get();
      if (!b || !b->bubbleCollider->Enabled()) continue;
      ++onBoard;
      if (anyAwake && !moving && b->bubbleRigidbody->IsAwake() &&
          b->bubbleRigidbody->Velocity().Length() > kRestSpeed) {
        moving = true;
        if (!recount) break;
      }
    }
    if (recount) {
      bubblesCounted = onBoard;
      countedAt = SceneObject::StructureChanges();
    }
  }
  const int onBoard = bubblesCounted;
  if (moving) {
    settledFor = 0;
    reshuffledThisRest = false;
  } else {
    settledFor += Time::deltaTime;
  }
  SessionStats::Get().NoteBubbles(onBoard + static_cast<int>(pool->ExplosiveBubbles().size()));
  if (IsSettled() && !reshuffledThisRest)
    CheckStuckBoard();
  else if (IsSettled() && settledFor >= reshuffledAt + kSettleSeconds)
    CheckNoMovesLeft();
}

bool BubbleController::NothingLeftToCome() const {
  GameManager* gm = gameManager;
  if (!gm || gm->IsFinished() || gm->isGameCompleted || gm->HasPendingStateCheck()) return false;
  if (!inputManager || !inputManager->IsActive() || OutOfMoves(*inputManager, levelManager)) return false;
  if (!dropObjectsReleased || !levelManager || levelManager->IsMovingDown()) return false;
  if (!pool) return false;
  // Blinking, merging or about to blast: each still changes the board.
  for (const Ref<ExplosiveBubble>& ref : pool->ExplosiveBubbles())
    if (ExplosiveBubble* e = ref.Get(); e && e->Object().ActiveInHierarchy()) return false;
  return true;
}

void BubbleController::CheckNoMovesLeft() {
  if (!NothingLeftToCome()) return;
  if (moveFoundAt == SceneObject::SceneChanges()) return;
  if (AnyMove()) {
    moveFoundAt = SceneObject::SceneChanges();
    return;
  }
  gameManager->LoseForNoMoves();
}

// A settled board where no tap can collect two or more would leave the player with moves and
// no way to use them. The genre's answer: shuffle the colours of the board, visibly.
void BubbleController::CheckStuckBoard() {
  GameManager* gm = gameManager;
  if (!gm || gm->isGameCompleted || !inputManager || OutOfMoves(*inputManager, levelManager)) return;
  if (gm->HasPendingStateCheck() || !pool) return;
  // This runs on every frame of a board at rest, so the cheap answers come first: an
  // explosive bubble to tap, then the first group of two, before the whole board is read.
  for (const Ref<ExplosiveBubble>& ref : pool->ExplosiveBubbles())
    if (ExplosiveBubble* e = ref.Get(); e && e->Object().ActiveInHierarchy() && e->isCollisionDetectionActive)
      return;
  // A board on which a group was found has it still while nothing has changed since.
  if (moveFoundAt == SceneObject::SceneChanges()) return;
  if (AnyMove()) {
    moveFoundAt = SceneObject::SceneChanges();
    return;
  }
  std::vector<Group> groups;
  FindGroups(groups);
  // No colour twice on the board (or no bubble at all): no shuffle can make a group, and with
  // nothing left to come no tap ever will.
  bool repeats = false;
  std::vector<BubbleType> seen;
  for (const Group& g : groups) {
    if (std::find(seen.begin(), seen.end(), g.type) != seen.end()) repeats = true;
    seen.push_back(g.type);
  }
  if (!repeats) {
    if (NothingLeftToCome()) gm->LoseForNoMoves();
    return;
  }
  reshuffledThisRest = true;
  reshuffledAt = settledFor;
  std::vector<Bubble*> board;
  for (const Group& g : groups) board.push_back(g.tapped);
  // Regroup by position: sort bubbles left to right, bottom to top, and deal the colours in
  // runs so that neighbours share a colour again.
  DealColoursByPosition(board);
  ++SessionStats::Get().reshuffles;
}

}  // namespace fw
