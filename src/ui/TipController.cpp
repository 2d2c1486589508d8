#include "ui/TipController.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/Goal.h"
#include "levels/LevelData.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "obstacles/Chain.h"
#include "obstacles/DropObject.h"
#include "obstacles/Padlock.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "pool/PoolingManager.h"
#include "progress/TipsSeen.h"

namespace fw {
namespace {

constexpr int kCardOrder = 90;  // over the board and the bar, under the panels
constexpr Vec2 kCardSize{TipCard::kWidth, TipCard::kHeight};
constexpr float kCardFont = TipCard::kFontSize;
constexpr float kCardDrop = 178;  // the card's centre below the top edge: just under the bar
constexpr float kHandToken = 92;  // the light disc the hand sits on, so it reads on any heap
constexpr float kHandFont = 72;
constexpr float kHandBelow = 62;  // canvas pixels from the target down to the hand's centre
constexpr float kHandBob = 10;
constexpr float kHintRingSize = 1.35f;  // world units: a little wider than a bubble
constexpr Color kCardColor = Color::Rgb(255, 247, 232, 240);
constexpr Color kCardInk = Color::Rgb(74, 52, 132);
constexpr Color kHandTokenColor = Color::Rgb(255, 247, 232, 225);
constexpr Color kHandInk = Color::Rgb(74, 52, 132);

using Group = BubbleController::Group;

// What the tips read of the game scene.
struct Sight {
  const GameManager* gm = nullptr;
  const LevelManager* lm = nullptr;
  const PoolingManager* pool = nullptr;
};

std::vector<Group> Groups(const Sight& s) {
  std::vector<Group> groups;
  if (s.gm && s.gm->bubbleController) s.gm->bubbleController->FindGroups(groups);
  // Largest first; among equals the one found first, so the choice is the same every time.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.size > b.size; });
  return groups;
}

// The group again, from its first bubble: the same search the tap would make.
std::vector<Bubble*> Members(const Sight& s, const Group& group) {
  std::vector<Bubble*> members;
  const PoolingManager* pool = s.pool;
  if (!pool || !group.tapped) return members;
  std::vector<Bubble*> stack{group.tapped};
  std::set<Bubble*> seen{group.tapped};
  std::vector<Collider*> found;
  const LayerMask mask = s.gm->bubbleController->bubbleLayer;
  while (!stack.empty()) {
    Bubble* b = stack.back();
    stack.pop_back();
    members.push_back(b);
    found.clear();
    Physics::OverlapCircle(b->Object().Position().xy(), Bubble::kNeighbourRadius, mask, found);
    for (Collider* c : found) {
      Bubble* n = pool->GetBubble(c->Object().InstanceId());
      if (n && n->type == group.type && !n->IsExplosive() && seen.insert(n).second) stack.push_back(n);
    }
  }
  return members;
}

// The hand points up from below, so it points at the group's highest bubble: the hand then
// stays over the heap, not under the floor.
std::optional<Vec2> LargestGroup(const Sight& s, int atLeast) {
  for (const Group& g : Groups(s)) {
    if (g.size < atLeast || !g.tapped) continue;
    Vec2 top = g.tapped->Object().Position().xy();
    for (Bubble* b : Members(s, g))
      if (b->Object().Position().y > top.y) top = b->Object().Position().xy();
    return top;
  }
  return std::nullopt;
}

std::optional<Vec2> AnyExplosive(const Sight& s) {
  if (!s.pool) return std::nullopt;
  for (const Ref<ExplosiveBubble>& ref : s.pool->ExplosiveBubbles())
    if (ExplosiveBubble* e = ref.Get(); e && e->Object().ActiveInHierarchy()) return e->Object().Position().xy();
  return std::nullopt;
}

std::optional<Vec2> CurrentPadlock(const Sight& s) {
  const LevelManager* lm = s.lm;
  if (!lm) return std::nullopt;
  // The padlock being worked on hangs on the current map; the final one on the bottom map.
  for (int index : {lm->CurrentMapIndex(), 0}) {
    const Map* map = lm->GetMap(index);
    if (!map) continue;
    for (Chain* chain : map->GetChains())
      if (Padlock* p = chain ? chain->GetLinkedPadlock() : nullptr; p && p->Object().ActiveInHierarchy())
        return p->Object().Position().xy();
  }
  return std::nullopt;
}

std::optional<Vec2> AnyDropObject(const Sight& s) {
  if (!s.pool) return std::nullopt;
  for (const Ref<DropObject>& ref : s.pool->DropObjects())
    if (DropObject* d = ref.Get(); d && d->Object().ActiveInHierarchy()) return d->Object().Position().xy();
  return std::nullopt;
}

// The colours some goal still waits for: the level's and those of the padlocks in play.
std::set<BubbleType> WantedColours(const Sight& s) {
  std::set<BubbleType> wanted;
  const LevelManager* lm = s.lm;
  if (!lm || !lm->currentLevel) return wanted;
  auto add = [&](const GoalList& goals) {
    for (const auto& goal : goals)
      if (goal && !goal->IsCompleted() && goal->score > 0 && static_cast<int>(goal->type) < 100)
        wanted.insert(BubbleTypeFromGoalType(goal->type));
  };
  add(lm->currentLevel->GetGoals());
  if (const Map* map = lm->GetMap(lm->CurrentMapIndex()))
    for (Chain* chain : map->GetChains())
      if (Padlock* p = chain ? chain->GetLinkedPadlock() : nullptr) add(p->GetGoals());
  return wanted;
}

}  // namespace

std::optional<Vec2> TipController::FindTarget(TipTarget target) const {
  const Sight s{gameManager, gameManager ? gameManager->levelManager : nullptr, pool};
  std::optional<Vec2> at;
  switch (target) {
    case TipTarget::Group: break;
    case TipTarget::BigGroup: at = LargestGroup(s, kMergeGroup); break;
    case TipTarget::Explosive:
      at = AnyExplosive(s);
      if (!at) at = LargestGroup(s, kMergeGroup);
      break;
    case TipTarget::Padlock: at = CurrentPadlock(s); break;
    case TipTarget::Treasure: at = AnyDropObject(s); break;
  }
  if (!at) at = LargestGroup(s, 2);
  return at;
}

std::vector<Bubble*> TipController::HintGroup() const {
  const Sight s{gameManager, gameManager ? gameManager->levelManager : nullptr, pool};
  const std::vector<Group> groups = Groups(s);
  const std::set<BubbleType> wanted = WantedColours(s);
  const Group* best = nullptr;
  for (const Group& g : groups)
    if (g.size >= 2 && wanted.count(g.type)) {
      best = &g;
      break;
    }
  if (!best && !groups.empty() && groups.front().size >= 2) best = &groups.front();
  if (!best || !best->tapped) return {};
  return Members(s, *best);
}

// Looked up once play begins: the game manager knows the level only after its own start.
void TipController::FindLevelTip() {
  lookedUp_ = true;
  const int level = gameManager ? gameManager->level : 0;
  for (const AuthoredTip& tip : tips_)
    if (tip.level == level && !TipsSeen::Seen(tip.id)) tip_ = &tip;
}

bool TipController::InPlay() const {
  const GameManager* gm = gameManager;
  return gm && !gm->isGameCompleted && gm->inputManager && gm->inputManager->IsActive() && gm->bubbleController;
}

void TipController::Update() {
  if (!InPlay()) {
    if (showing_) {
      // The level ended under the tip (a blast set off before it): it shows again next time.
      showing_ = false;
      if (card) card->SetActive(false);
      if (hand) hand->SetActive(false);
    }
    ClearHint();
    return;
  }
  if (!lookedUp_) FindLevelTip();
  const bool pressed = Pointer::WentDown();
  playedFor_ += Time::deltaTime;
  if (showing_) {
    if (pressed) {
      Dismiss();
    } else if (hand && hand->ActiveSelf()) {
      const float bob = kHandBob * static_cast<float>(fm::Sin(Time::time * 5.0));
      Vec3 p = hand->LocalPosition();
      p.y = targetCanvasY_ - kHandBelow + bob;
      hand->SetLocalPosition(p);
    }
    return;
  }
  const bool rest = gameManager->bubbleController->IsSettled();
  if (tip_ && ((playedFor_ >= kShowAfterSeconds && rest) || playedFor_ >= kShowAtTheLatest)) {
    Show();
    return;
  }
  UpdateHint();
  if (pressed) {
    idleFor_ = 0;
    ClearHint();
  }
}

void TipController::Show() {
  showing_ = true;
  if (cardText) cardText->text = tip_->text;
  if (card) card->SetActive(true);
  const std::optional<Vec2> at = FindTarget(tip_->point);
  if (hand) hand->SetActive(at.has_value());
  if (at) {
    const Vec2 screen = Camera::Main() ? Camera::Main()->WorldToScreen(*at) : Vec2{};
    Vec2 canvas = Screen::ScreenToCanvas(screen);
    // Whole on the screen, whatever it points at.
    canvas.y = std::max(canvas.y, kHandBelow + kHandToken * 0.5f + kHandBob);
    targetCanvasY_ = canvas.y;
    hand->SetLocalPosition({canvas.x, canvas.y - kHandBelow, 0});
  }
}

void TipController::Dismiss() {
  showing_ = false;
  if (card) card->SetActive(false);
  if (hand) hand->SetActive(false);
  TipsSeen::MarkSeen(tip_->id);
  tip_ = nullptr;
  idleFor_ = 0;
}

void TipController::UpdateHint() {
  BubbleController* bc = gameManager->bubbleController;
  if (hint_.empty()) {
    if (!bc->IsSettled()) return;
    idleFor_ += Time::deltaTime;
    if (idleFor_ < kIdleSeconds) return;
    for (Bubble* b : HintGroup()) hint_.emplace_back(b);
    idleFor_ = 0;
    World& w = World::Get();
    for (size_t i = 0; i < hint_.size(); ++i) {
      SceneObject& ring = w.Create("HintRing", &Object());
      auto& sr = ring.Add<SpriteRenderer>();
      sr.sprite = SpriteLibrary::Find("glow");
      sr.size = {kHintRingSize, kHintRingSize};
      sr.sortingOrder = 6;  // over the bubbles
      rings_.push_back(ring.Handle());
    }
  }
  // The pulse follows the bubbles while they stay; a group that broke up ends the hint.
  const float pulse = 0.5f + 0.5f * static_cast<float>(fm::Sin(Time::time * 6.0));
  for (size_t i = 0; i < hint_.size(); ++i) {
    Bubble* b = hint_[i].Get();
    SceneObject* ring = rings_[i].Get();
    if (!b || !ring || !b->Object().ActiveInHierarchy() || !b->bubbleCollider->Enabled()) {
      ClearHint();
      return;
    }
    ring->SetPosition(b->Object().Position());
    ring->SetLocalScale({0.85f + 0.3f * pulse, 0.85f + 0.3f * pulse, 1});
    if (auto* sr = ring->Get<SpriteRenderer>()) sr->color = Color(1, 1, 1, 0.35f + 0.5f * pulse);
  }
}

void TipController::ClearHint() {
  for (const ObjRef& ref : rings_)
    if (SceneObject* ring = ref.Get()) World::Get().Destroy(*ring);
  rings_.clear();
  hint_.clear();
}

TipController& BuildTips(std::vector<AuthoredTip> tips) {
  World& w = World::Get();
  SceneObject& canvas = w.Create("TipCanvas");
  canvas.SetCanvasRoot(true);
  SceneObject& world = w.Create("TipHints");
  TipController& tc = world.Add<TipController>(std::move(tips));

  SceneObject& card = w.Create("TipCard", &canvas);
  // Under the bar, over the empty top of the board: the heap and the hand stay in view.
  card.anchor = {0.5f, 1.0f};
  card.SetLocalPosition({0, -kCardDrop, 0});
  UIImage& back = card.Add<UIImage>();
  back.size = kCardSize;
  back.color = kCardColor;
  back.cornerRadius = kCardSize.y * 0.5f;
  back.order = kCardOrder;
  SceneObject& text = w.Create("TipText", &card);
  UIText& label = text.Add<UIText>();
  label.fontSize = kCardFont;
  label.bold = TipCard::kBold;
  label.color = kCardInk;
  label.order = kCardOrder + 1;
  card.SetActive(false);

  SceneObject& hand = w.Create("TipHand", &canvas);
  hand.anchor = {0, 0};
  UIImage& token = hand.Add<UIImage>();
  token.size = {kHandToken, kHandToken};
  token.color = kHandTokenColor;
  token.cornerRadius = kHandToken * 0.5f;
  token.order = kCardOrder + 2;
  SceneObject& fingerNode = w.Create("TipFinger", &hand);
  UIText& finger = fingerNode.Add<UIText>();
  finger.text = "\u261D";  // a hand, its finger pointing up at the target
  finger.fontSize = kHandFont;
  finger.bold = false;
  finger.color = kHandInk;
  finger.order = kCardOrder + 3;
  hand.SetActive(false);

  tc.card = &card;
  tc.cardText = &label;
  tc.hand = &hand;
  return tc;
}

}  // namespace fw
