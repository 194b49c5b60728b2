/*
 * Lets weak refs outlast their object through a counted block, allocated only when the first ref
 * asks for it.
 */
#include "platform/scene/object.h"

namespace zen {

internal::CloneContext* internal::CloneContext::current = nullptr;

uint64_t Object::NextId() {
  static uint64_t next = 1;
  return next++;
}

Object::~Object() { MarkDestroyed(); }

internal::LifeBlock* Object::AcquireLife() {
  if (!life_) {
    life_ = new internal::LifeBlock;
    life_->alive = !dead_;
    life_->refs = 1;  // the object's own hold
  }
  ++life_->refs;
  return life_;
}

void Object::ReleaseLife(internal::LifeBlock* b) {
  if (b && --b->refs == 0) delete b;
}

// Safe to repeat: the object's hold is dropped once, and the destructor's later call finds no
// block.
void Object::MarkDestroyed() {
  dead_ = true;
  if (life_) {
    life_->alive = false;
    ReleaseLife(life_);
    life_ = nullptr;
  }
}

}  // namespace zen
