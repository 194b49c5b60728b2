/*
 * Runs an archer's bow: Start reserves pooled projectiles and nocks the first arrow, and the
 * registered messages then move the string, fire and reload. LoadBow fills currentArrow and Shoot
 * empties it, so each shot needs a LoadBow before it. LateUpdate redraws the string from whatever
 * middleLine points to.
 */
#include "battle/arrow_view.h"

#include "battle/arrow_collider_view.h"
#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"

void ArrowView::RegisterMessages(zen::MessageTable& t) {
  t.Add("SetMiddleLineToHand", &ArrowView::SetMiddleLineToHand);
  t.Add("SetMiddleLineToArrow", &ArrowView::SetMiddleLineToArrow);
  t.Add("LoadBow", &ArrowView::LoadBow);
  t.Add("Shoot", &ArrowView::Shoot);
}

void ArrowView::Start() {
  middleLine = rightHandTransform;
  if (const zen::GameObject* prefab = arrowPrefab.get()) {
    ProjectilePool::Reserve(*prefab, ProjectilePool::ARROWS_PER_ARCHER);
    if (const auto* arrow = prefab->GetComponent<ArrowColliderView>())
      if (const zen::GameObject* balloon = arrow->ballonObjPrefab.get())
        ProjectilePool::Reserve(*balloon, ProjectilePool::BALLOONS_PER_ARCHER);
  }
  LoadBow();
}

void ArrowView::SetMiddleLine(bool toHand) { middleLine = toHand ? rightHandTransform : lineTransforms[1]; }

void ArrowView::LoadBow() {
  zen::GameObject* prefab = arrowPrefab.get();
  zen::Transform* holder = arrowHolder.get();
  if (!prefab || !holder) return;
  // Only an unshot arrow is taken back; one already shot goes back through its own timer after it
  // sticks or is spent.
  if (ArrowColliderView* old = currentArrow.get(); old && !old->shoted)
    ProjectilePool::Return(old->gameObject());
  zen::GameObject* arrow = ProjectilePool::Take(*prefab);
  arrow->transform().SetParent(holder, false);
  arrow->transform().SetLocalPosition({});
  arrow->transform().SetLocalRotation(zen::Quat{});
  // A reused arrow may carry a local scale altered by keeping its world pose under another parent.
  arrow->transform().SetLocalScale({1, 1, 1});
  arrow->SetActive(true);
  currentArrow = arrow->GetComponent<ArrowColliderView>();
}

void ArrowView::LateUpdate() {
  zen::LineRenderer* line = lineRenderer.get();
  if (!line) return;
  const PlayerView* archer = playerView.get();
  // A bow with no archer assigned still shows its string.
  const bool show = !archer || !archer->isDead;
  if (line->enabled() != show) line->SetEnabled(show);
  if (!show) return;
  zen::Transform* mid = middleLine.get();
  if (!mid) mid = lineTransforms[1].get();
  if (!lineTransforms[0] || !mid || !lineTransforms[2]) return;
  line->SetPosition(0, lineTransforms[0]->position());
  line->SetPosition(1, mid->position());
  line->SetPosition(2, lineTransforms[2]->position());
}

void ArrowView::Shoot() {
  middleLine = rightHandTransform;
  PlayerView* archer = playerView.get();
  ArrowColliderView* arrow = currentArrow.get();
  if (!archer || !arrow) return;
  arrow->Shoot(*archer);
  // The arrow is on its own now: LoadBow cannot take it back, and another Shoot does nothing until
  // one is nocked.
  currentArrow = nullptr;
}
