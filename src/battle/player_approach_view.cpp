/*
 * Sorts each frame into lying, within reach or walking, and steers the agent and the walk
 * animation to match. The states share lastDestination_, the point last planned for, which decides
 * whether a new path is requested.
 */
#include "battle/player_approach_view.h"

#include "battle/player_view.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

void PlayerApproachView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
}

void PlayerApproachView::Update() {
  PlayerView* v = playerView.get();
  if (!v || v->isDead || !v->isToAttack) return;
  PlayerView* enemy = v->engagedWith.get();
  if (!enemy || enemy->isDead) return;
  zen::Transform* own = v->targetRoot();
  zen::Transform* other = enemy->targetRoot();
  if (!own || !other) return;
  zen::NavMeshAgent* agent = v->agent.get();
  zen::Animator* anim = v->anim.get();

  if (!v->isToMove) {
    // Knocked over: the agent waits where the body lies.
    v->UpdateDestination(own->position());
    lastDestination_ = own->position();
    return;
  }
  const float d = zen::Distance(other->position(), own->position());
  if (d <= minDistanceToAttack) {
    if (agent && agent->enabled()) agent->SetEnabled(false);
    if (anim) anim->SetBool(v->WalkHash, false);
    return;
  }
  // Tested after the reach check, so a swinging unit can still halt but does not set off.
  if (v->isHitting) return;
  if (agent && !agent->enabled()) {
    agent->SetEnabled(true);
    // A point this far off makes the distance test below pass, so a re-enabled agent gets a new
    // destination at once.
    lastDestination_ = {1e9f, 1e9f, 1e9f};
  }
  v->RotateToOpponent();
  const zen::Vec3 goal = other->position();
  // Measured from the last planned goal, so small steps add up: at 0.5, a move of 0.3 is ignored,
  // a second one makes 0.6 and replans.
  if (zen::Distance(goal, lastDestination_) > replanDistance) {
    v->UpdateDestination(goal);
    lastDestination_ = goal;
  }
  if (anim) anim->SetBool(v->WalkHash, true);
}
