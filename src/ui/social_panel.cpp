/*
 * Turns the locally kept scores or achievements into text lines and writes them over a fixed set
 * of row labels. Show remembers the chosen view, builds the lines, rewrites title and rows, then
 * reveals the panel. Close merely deactivates it, so the last contents stay until the next Show.
 */
#include "ui/social_panel.h"

#include <cstdio>
#include <string>

#include "core/constant.h"
#include "platform/prefs/event_log.h"

void SocialPanel::Awake() {
  if (!Instance) Instance = this;
}

void SocialPanel::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

bool SocialPanel::Show(View v) {
  view_ = v;
  std::vector<std::string> lines;
  if (v == View::Leaderboard) {
    int rank = 1;
    for (const auto& s : zen::LocalSocialRecords::Top(CONSTANT::LEADERBOARD_ID, ROWS))
      lines.push_back(std::to_string(rank++) + ".   " + std::to_string(s.score) + "   " +
                      s.time.substr(0, 10));
  } else {
    for (const auto& a : zen::LocalSocialRecords::Achievements()) {
      char pct[16];
      std::snprintf(pct, sizeof pct, "%.0f%%", a.percent);
      lines.push_back(a.id + "   " + pct);
      if (int(lines.size()) == ROWS) break;
    }
  }
  if (title) title->SetText(v == View::Leaderboard ? "BEST SCORES" : "ACHIEVEMENTS");
  // Rows past the last line get an empty string, which clears text left by a longer earlier view.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]) rows[i]->SetText(i < lines.size() ? lines[i] : "");
  if (empty) {
    empty->SetText(v == View::Leaderboard ? "NO SCORES YET: WIN A LEVEL!" : "NO ACHIEVEMENTS YET");
    empty->gameObject().SetActive(lines.empty());
  }
  if (panel) panel->SetActive(true);
  return true;
}

void SocialPanel::Close() {
  if (panel) panel->SetActive(false);
}
