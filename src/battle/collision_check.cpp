/*
 * Looks up the rigid body on its own object when enabled.
 */
#include "battle/collision_check.h"

#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

void CollisionCheck::OnEnable() { rb = gameObject().GetComponent<zen::Rigidbody>(); }
