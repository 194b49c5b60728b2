// A component that records its lifecycle callbacks into a shared log, for order tests.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace zen::test {

// Entries keep call order, and Joined puts one space between them, so a test can compare a whole
// callback sequence with a single string.
struct CallLog {
  std::vector<std::string> calls;
  void Add(const std::string& s) { calls.push_back(s); }
  std::string Joined() const {
    std::string r;
    for (auto& c : calls) r += (r.empty() ? "" : " ") + c;
    return r;
  }
  void Clear() { calls.clear(); }
};

// Holds the log as a raw pointer and writes to it even from OnDisable and OnDestroy, so the log
// must outlive the world that tears the component down.
class Recorder : public Behaviour {
 public:
  Recorder(CallLog* log, std::string id) : log_(log), id_(std::move(id)) {}
  void Awake() override { log_->Add(id_ + ".Awake"); }
  void OnEnable() override { log_->Add(id_ + ".OnEnable"); }
  void Start() override { log_->Add(id_ + ".Start"); }
  void FixedUpdate() override {
    if (logFixed) log_->Add(id_ + ".FixedUpdate");
  }
  void Update() override { log_->Add(id_ + ".Update"); }
  void LateUpdate() override {
    if (logLate) log_->Add(id_ + ".LateUpdate");
  }
  void OnDisable() override { log_->Add(id_ + ".OnDisable"); }
  void OnDestroy() override { log_->Add(id_ + ".OnDestroy"); }
  // While these flags are false the fixed and late callbacks leave no entry, and expected strings
  // need not count them.
  bool logFixed = false;
  bool logLate = false;

 private:
  CallLog* log_;
  std::string id_;
};

}  // namespace zen::test
