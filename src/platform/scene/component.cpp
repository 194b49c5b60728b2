#include "platform/scene/component.h"

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_) gameObject_->world().ChangeEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine r) { return gameObject_->world().StartRoutine(this, std::move(r)); }
void Component::StopCoroutine(RoutineHandle h) { gameObject_->world().StopRoutine(this, h); }
void Component::StopAllCoroutines() { gameObject_->world().StopRoutines(this); }

void Component::SendMessage(std::string_view name) { gameObject_->SendMessage(name); }

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine threw an exception");
  std::terminate();
}

namespace internal {
void BeginWait(RoutineEntry* e, std::coroutine_handle<> h, WaitKind kind, double seconds) {
  World::Get().BeginWait(e, h, kind, seconds);
}
}  // namespace internal

}  // namespace zen
