// The game's own leaderboard and achievements panel (the desktop has no platform view): the best
// scores and the unlocked achievements as kept on this machine.
#pragma once

#include <vector>

#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

class SocialPanel : public zen::Behaviour {
 public:
  static inline zen::Ref<SocialPanel> Instance;
  enum class View { Leaderboard, Achievements };
  /// Rows shown.
  static constexpr int ROWS = 8;

  zen::Ref<zen::GameObject> panel;
  zen::Ref<zen::Text> title;
  zen::Ref<zen::Text> empty;
  /// One label per row: rank and score, or the achievement.
  std::vector<zen::Ref<zen::Text>> rows;

  void Awake() override;
  void OnDestroy() override;
  /// Fills the rows from the stored records and shows the panel.
  bool Show(View view);
  /// The close button.
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }
  View view() const { return view_; }

 private:
  View view_ = View::Leaderboard;
};
