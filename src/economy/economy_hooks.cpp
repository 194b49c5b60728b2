/*
 * Forwards each economy call to the handler installed in one shared set of hooks, and does nothing
 * (or answers false) while that handler is empty.
 */
#include "economy/economy_hooks.h"

EconomyHooks& EconomyHooks::Get() {
  static EconomyHooks hooks;
  return hooks;
}

// Assigns over the shared object in place, so references already obtained from Get stay valid.
void EconomyHooks::Reset() { Get() = EconomyHooks{}; }

void EconomyHooks::ShowLoader() {
  if (auto& f = Get().showLoader) f();
}
void EconomyHooks::HideLoader() {
  if (auto& f = Get().hideLoader) f();
}
bool EconomyHooks::HasInGameDisplay() {
  auto& f = Get().hasInGameDisplay;
  return f && f();
}
void EconomyHooks::ShowScore(int score) {
  if (auto& f = Get().showScore) f(score);
}
void EconomyHooks::RefreshCoins() {
  if (auto& f = Get().refreshCoins) f();
}
void EconomyHooks::PlaySound(const std::string& sound) {
  if (auto& f = Get().playSound) f(sound);
}
void EconomyHooks::ReportScore(int score) {
  if (auto& f = Get().reportScore) f(score);
}
void EconomyHooks::InitAds() {
  if (auto& f = Get().initAds) f();
}
