/*
 * Swaps a stuck missile's mesh for a copy attached to a bone of the struck unit, and swaps it back
 * whenever the missile is enabled or disabled. Stuck changes nothing unless the collider belongs
 * to the capsule of a unit with a puppet. The twin is kept between uses, and riding_ tells whether
 * it is on show.
 */
#include "battle/stuck_missile_look.h"

#include "battle/player_view.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/muscle.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

void StuckMissileLook::OnEnable() { PutBack(); }

void StuckMissileLook::OnDisable() { PutBack(); }

void StuckMissileLook::PutBack() {
  if (zen::GameObject* t = twin_.get()) {
    t->SetActive(false);
    // Taken back under the missile, so the twin does not stay behind on the body.
    t->transform().SetParent(&transform(), false);
  }
  if (zen::GameObject* m = mesh.get()) m->SetActive(true);
  riding_ = false;
}

void StuckMissileLook::Stuck(zen::Collider& struck, const zen::Vec3& tip) {
  zen::GameObject* own = mesh.get();
  PlayerView* u = struck.gameObject().GetComponentInParent<PlayerView>();
  const zen::Rigidbody* capsule = u ? u->rb.get() : nullptr;
  const zen::Puppet* puppet = u ? u->puppet.get() : nullptr;
  if (!own || !capsule || !puppet) return;
  // The capsule itself, or the stand-in capsule on it of a ragdoll out of the world.
  const zen::Transform& at = struck.transform();
  if (&capsule->gameObject() != &struck.gameObject() && at.parent() != &capsule->transform()) return;
  zen::Transform* nearest = nullptr;
  // The strict comparison keeps the first of equals: distances 0.5, 0.2 and 0.2 pick the second
  // bone.
  float best = 1e9f;
  for (const zen::Muscle& m : puppet->muscles())
    if (zen::Transform* b = m.target.get())
      if (const float d = zen::Distance(b->position(), tip); d < best) {
        best = d;
        nearest = b;
      }
  if (!nearest) return;
  zen::GameObject* t = twin_.get();
  if (!t) {  // made once per missile; made again only if a body it rode was destroyed with it
    t = zen::Instantiate(*own, &transform());
    t->SetName(own->name() + "Stuck");
    twin_ = t;
  }
  // A reused twin still has the pose of its last ride. It first takes the mesh's local pose under
  // the missile, then moves to the bone with its world pose kept, so the picture does not jump.
  t->transform().SetParent(&transform(), false);
  t->transform().SetLocalPosition(own->transform().localPosition());
  t->transform().SetLocalRotation(own->transform().localRotation());
  t->transform().SetLocalScale(own->transform().localScale());
  t->transform().SetParent(nearest, true);
  t->SetActive(true);
  own->SetActive(false);
  riding_ = true;
}

// Asks twin() rather than twin_, because a twin put back has the missile as its parent, not a
// bone.
zen::Transform* StuckMissileLook::bone() const {
  const zen::GameObject* t = twin();
  return t ? t->transform().parent() : nullptr;
}
