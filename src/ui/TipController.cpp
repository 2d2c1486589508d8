#include "ui/TipController.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "obstacles/Padlock.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "pool/PoolingManager.h"
#include "progress/TipsSeen.h"
#include "ui/TipSight.h"

namespace fw {
namespace {

constexpr int kCardOrder = 90;  // over the board and the bar, under the panels
// Under the bar (20 up) and its pause button: the bar stays bright and the button in reach.
constexpr int kDimOrder = 15;
constexpr Vec2 kCardSize{TipCard::kWidth, TipCard::kHeight};
constexpr float kCardFont = TipCard::kFontSize;
constexpr Color kDimColor = Color(0.02f, 0.02f, 0.08f, 0.55f);
constexpr float kDimMargin = 64;  // canvas pixels past each edge
// The hand, in world units: the finger's top rests on the bubble, the rest of it over the
// group below, so a press on the hand is a press on the group.
constexpr float kFingerHeight = 1.6f;
constexpr float kHandToken = 1.3f;  // the light disc behind the finger, so it reads on any heap
constexpr float kHandBob = 0.14f;
constexpr float kNudgeSeconds = 0.35f;  // the hand's start after a press that missed the group
constexpr float kLitRingSize = 1.5f;
constexpr float kHintRingSize = 1.35f;  // world units: a little wider than a bubble
constexpr Color kCardColor = Color::Rgb(255, 247, 232, 240);
constexpr Color kCardInk = Color::Rgb(74, 52, 132);
constexpr Color kHandTokenColor = Color::Rgb(255, 247, 232, 225);
constexpr Color kHandInk = Color::Rgb(74, 52, 132);
constexpr Color kLitRingColor = Color::Rgb(255, 244, 200, 200);

}  // namespace

std::vector<const Bubble*> TipController::LitBubbles() const {
  std::vector<const Bubble*> lit;
  if (!Guiding()) return lit;
  for (const Ref<Bubble>& ref : lit_)
    if (const Bubble* b = ref.Get(); tips::OnBoard(b)) lit.push_back(b);
  return lit;
}

std::optional<Vec2> TipController::Fingertip() const {
  if (!Guiding()) return std::nullopt;
  // A fuse is taught on the bubble beside the explosive one: the new bubble takes its place.
  if (const Bubble* b = pointAt_.Get(); tips::OnBoard(b)) return b->Object().Position().xy();
  // Asked on every frame the guide is up: the top of the lit bubbles on the board, found in
  // place rather than from a list made for it.
  std::optional<Vec2> top;
  for (const Ref<Bubble>& ref : lit_)
    if (const Bubble* b = ref.Get(); tips::OnBoard(b))
      if (const Vec2 p = b->Object().Position().xy(); !top || p.y > top->y) top = p;
  return top;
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
  return gm && !gm->isGameCompleted && gm->inputManager && gm->inputManager->IsActive() &&
         gm->bubbleController;
}

bool TipController::Paused() const { return gameManager && gameManager->isPaused; }

void TipController::Update() {
  // Looked up once the game manager knows its level, before PLAY: reading the list of tips
  // seen from its file then costs the play nothing.
  if (!lookedUp_ && gameManager && gameManager->level > 0) FindLevelTip();
  if (!InPlay()) {
    // The level ended under the tip (a blast set off before it): it shows again next time.
    if (showing_) Hide();
    ClearHint();
    return;
  }
  if (!lookedUp_) FindLevelTip();  // a level the manager has not numbered: none of the tips
  const bool pressed = Pointer::WentDown();
  playedFor_ += Time::deltaTime;
  if (showing_) {
    if (Paused()) {
      // The pause panel is over everything but the guide, which would draw over it.
      if (!hidden_) SetGuideVisible(false);
      return;
    }
    if (hidden_) SetGuideVisible(true);
    if (pressed && !UISystem::PressTakenByButton()) {
      // Only the lit group lets a press through the dimmer: the taught move is made, and the
      // press goes on down the board's tap path.
      Dismiss();
      return;
    }
    if (pressed && dim && UISystem::PressedThisFrame() == dim->Get<UIButton>()) {
      ++missed_;
      nudge_ = kNudgeSeconds;
    }
    if (!RefreshGroup()) {
      // The group broke up under the guide (a blast from before): it comes back on another.
      Hide();
      return;
    }
    PlaceGuide();
    return;
  }
  const bool rest = gameManager->bubbleController->IsSettled();
  if (tip_ && !Paused() && ((playedFor_ >= kShowAfterSeconds && rest) || playedFor_ >= kShowAtTheLatest) &&
      Show())
    return;
  UpdateHint();
  if (pressed) {
    idleFor_ = 0;
    ClearHint();
  }
}

bool TipController::Show() {
  const std::vector<Bubble*> group = TargetGroup(tip_->point);
  if (group.empty()) return false;
  ClearHint();
  lit_.clear();
  for (Bubble* b : group) lit_.emplace_back(b);
  pointAt_ = tip_->point == TipTarget::Fuse ? Ref<Bubble>(group.front()) : Ref<Bubble>();
  showing_ = true;
  if (cardText) cardText->text = tip_->text;
  if (card) card->SetActive(true);
  SetGuideVisible(true);
  PlaceGuide();
  return true;
}

// The lit group as it is now: the bubbles that joined it since, less those that left. False
// when it is no group any more.
bool TipController::RefreshGroup() {
  sinceLit_ += Time::deltaTime;
  if (litAt_ == SceneObject::StructureChanges() && sinceLit_ < kRefreshSeconds && !lit_.empty()) {
    for (const Ref<Bubble>& ref : lit_)
      if (!tips::OnBoard(ref.Get())) return RefreshGroupNow();
    return true;
  }
  return RefreshGroupNow();
}

bool TipController::RefreshGroupNow() {
  litAt_ = SceneObject::StructureChanges();
  sinceLit_ = 0;
  // From the bubble the fingertip is on where it stays, else from any lit bubble left.
  Bubble* first = tips::OnBoard(pointAt_.Get()) ? pointAt_.Get() : nullptr;
  for (size_t i = 0; !first && i < lit_.size(); ++i)
    if (Bubble* b = lit_[i].Get(); tips::OnBoard(b)) first = b;
  if (!first) return false;
  if (first->IsExplosive()) {
    lit_.assign(1, Ref<Bubble>(first));
    return true;
  }
  tips::Group g;
  g.tapped = first;
  g.type = first->type;
  const std::vector<Bubble*> members = tips::Members(tips::Look(*this), g);
  if (members.size() < 2) return false;
  lit_.clear();
  for (Bubble* b : members) lit_.emplace_back(b);
  return true;
}

bool TipController::InHole(Vec2 canvasPoint) const {
  Camera* camera = Camera::Main();
  const GameManager* gm = gameManager;
  if (!camera || !gm || !gm->bubbleController) return false;
  // The pick the board makes of a press there: through only when it picks a lit bubble.
  const Vec2 world = camera->ScreenToWorld(Screen::CanvasToScreen(canvasPoint));
  Collider* hit = Physics::PointPick(world, gm->bubbleController->bubbleLayer);
  if (!hit) return false;
  for (const Ref<Bubble>& ref : lit_)
    if (const Bubble* b = ref.Get(); b && &b->Object() == &hit->Object()) return true;
  return false;
}

void TipController::SetGuideVisible(bool visible) {
  hidden_ = !visible;
  if (dim) dim->SetActive(visible);
  if (hand) hand->SetActive(visible);
  if (!visible) {
    for (const ObjRef& ref : litCopies_)
      if (SceneObject* copy = ref.Get()) copy->SetActive(false);
    if (SceneObject* copy = litPadlock_.Get()) copy->SetActive(false);
  }
}

// Everything the guide draws is placed anew each frame from the bubbles, the camera and the
// canvas as they are, so it follows the camera's glide, a resize and a turn.
void TipController::PlaceGuide() {
  if (dim) {
    const Vec2 canvas = World::CanvasSize();
    const Vec2 size{canvas.x + 2 * kDimMargin, canvas.y + 2 * kDimMargin};
    if (UIImage* image = dimShade ? dimShade : dim->Get<UIImage>()) image->size = size;
    if (UIButton* blocker = dimBlocker ? dimBlocker : dim->Get<UIButton>()) blocker->size = size;
  }
  World& w = World::Get();
  size_t used = 0;
  // The fingertip is found in the same pass (what Fingertip() gives): each lit bubble's place
  // is read once.
  std::optional<Vec2> top;
  for (const Ref<Bubble>& ref : lit_) {
    const Bubble* b = ref.Get();
    if (!tips::OnBoard(b)) continue;
    const Vec3 place = b->Object().Position();
    if (!top || place.y > top->y) top = place.xy();
    if (!b->spriteRenderer) continue;
    if (used == litCopies_.size()) {
      SceneObject& copy = w.Create("TipLit", &Object());
      auto& sr = copy.Add<SpriteRenderer>();
      sr.sortingLayer = SortingLayer::UI;
      sr.sortingOrder = 2;
      SceneObject& ring = w.Create("TipLitRing", &copy);
      auto& rr = ring.Add<SpriteRenderer>();
      rr.sprite = SpriteLibrary::Find("glow");
      rr.size = {kLitRingSize, kLitRingSize};
      rr.color = kLitRingColor;
      rr.sortingLayer = SortingLayer::UI;
      rr.sortingOrder = 1;
      litCopies_.push_back(copy.Handle());
      litRenderers_.push_back(&sr);
    }
    const size_t at = used++;
    SceneObject* copy = litCopies_[at].Get();
    if (!copy) continue;
    const SpriteRenderer& from = *b->spriteRenderer;
    // The copy's renderer, kept beside it: the guide is placed on every frame it is up.
    SpriteRenderer* sr = litRenderers_[at];
    const Vec2 scale = from.Object().WorldScale();
    sr->sprite = from.sprite;
    sr->color = from.color;
    sr->size = {from.size.x * std::abs(scale.x), from.size.y * std::abs(scale.y)};
    copy->SetActive(true);
    copy->SetPosition(&from.Object() == &b->Object() ? place : from.Object().Position());
  }
  for (size_t i = used; i < litCopies_.size(); ++i)
    if (SceneObject* copy = litCopies_[i].Get()) copy->SetActive(false);
  PlaceLitPadlock();

  // As Fingertip() has it: the bubble a fuse is taught on while it stays, else the top.
  std::optional<Vec2> tip = top;
  if (const Bubble* b = pointAt_.Get(); tips::OnBoard(b)) tip = b->Object().Position().xy();
  if (!hand || !tip) return;
  const float bob = kHandBob * (0.5f + 0.5f * static_cast<float>(fm::Sin(Time::realTime * 5.0)));
  hand->SetPosition({tip->x, tip->y - kFingerHeight * 0.5f - bob, 0});
  nudge_ = std::max(0.f, nudge_ - Time::unscaledDeltaTime);
  const float k = 1 + 0.3f * fm::Sin(nudge_ / kNudgeSeconds * 3.14159f);
  hand->SetLocalScale({k, k, 1});
}

// A padlock tip lights the padlock too, with its count: the goal the lit group counts for.
void TipController::PlaceLitPadlock() {
  const Padlock* padlock =
      tip_ && tip_->point == TipTarget::Padlock ? tips::PadlockInPlay(tips::Look(*this)) : nullptr;
  SceneObject* copy = litPadlock_.Get();
  if (!padlock || !padlock->spriteRenderer) {
    if (copy) copy->SetActive(false);
    return;
  }
  World& w = World::Get();
  if (!copy) {
    copy = &w.Create("TipLitPadlock", &Object());
    auto& sr = copy->Add<SpriteRenderer>();
    sr.sortingLayer = SortingLayer::UI;
    sr.sortingOrder = 3;
    SceneObject& label = w.Create("TipLitCount", copy);
    label.Add<TextLabel>().sortingLayer = SortingLayer::UI;
    label.Get<TextLabel>()->sortingOrder = 4;
    litPadlock_ = copy->Handle();
  }
  const SpriteRenderer& from = *padlock->spriteRenderer;
  auto* sr = copy->Get<SpriteRenderer>();
  sr->sprite = from.sprite;
  sr->color = from.color;
  const Vec2 scale = from.Object().WorldScale();
  sr->size = {from.size.x * std::abs(scale.x), from.size.y * std::abs(scale.y)};
  copy->SetActive(true);
  copy->SetPosition(from.Object().Position());
  if (padlock->countText && !copy->Children().empty()) {
    SceneObject* label = copy->Children().front();
    TextLabel* text = label->Get<TextLabel>();
    const TextLabel& count = *padlock->countText;
    text->text = count.text;
    text->height = count.height * std::abs(count.Object().WorldScale().y);
    text->color = count.color;
    text->bold = count.bold;
    label->SetPosition(count.Object().Position());
  }
}

void TipController::Hide() {
  showing_ = false;
  if (card) card->SetActive(false);
  SetGuideVisible(false);
  lit_.clear();
}

void TipController::Dismiss() {
  Hide();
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

  // The dimmer over the board, and a blocker with a hole where the lit group is.
  SceneObject& dim = w.Create("TipDim", &canvas);
  UIImage& shade = dim.Add<UIImage>();
  shade.size = World::CanvasSize() + Vec2{2 * kDimMargin, 2 * kDimMargin};
  shade.color = kDimColor;
  shade.order = kDimOrder;
  UIButton& blocker = dim.Add<UIButton>();
  blocker.size = shade.size;
  Ref<TipController> self = &tc;
  blocker.passThrough = [self](Vec2 canvasPoint) {
    const TipController* c = self.Get();
    return c && c->InHole(canvasPoint);
  };
  dim.SetActive(false);

  SceneObject& card = w.Create("TipCard", &canvas);
  // Under the bar and the pause button, over the empty top of the board.
  card.anchor = {0.5f, 1.0f};
  card.SetLocalPosition({0, -TipController::kCardDrop, 0});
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

  SceneObject& hand = w.Create("TipHand", &world);
  SceneObject& tokenNode = w.Create("TipToken", &hand);
  tokenNode.SetLocalPosition({0, -kFingerHeight * 0.1f, 0});
  auto& token = tokenNode.Add<SpriteRenderer>();
  token.sprite = SpriteLibrary::Find("dot");
  token.size = {kHandToken, kHandToken};
  token.color = kHandTokenColor;
  token.sortingLayer = SortingLayer::UI;
  token.sortingOrder = 5;
  SceneObject& fingerNode = w.Create("TipFinger", &hand);
  auto& finger = fingerNode.Add<TextLabel>();
  finger.text = "\u261D";  // a hand, its finger pointing up at the target
  finger.height = kFingerHeight;
  finger.bold = false;
  finger.color = kHandInk;
  finger.sortingLayer = SortingLayer::UI;
  finger.sortingOrder = 6;
  hand.SetActive(false);

  tc.card = &card;
  tc.cardText = &label;
  tc.hand = &hand;
  tc.dim = &dim;
  tc.dimShade = &shade;
  tc.dimBlocker = &blocker;
  return tc;
}

}  // namespace fw
