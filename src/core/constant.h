// Fixed strings: the best-score key and the identifiers of the social services.
#pragma once

/// Fixed strings shared by the economy and the social features.
struct CONSTANT {
  /// Settings-store key of the best score.
  static constexpr const char* BEST_SCORE_KEY = "best_score_key";
  /// Leaderboard identifier in the platform social service (18 characters).
  static constexpr const char* LEADERBOARD_ID = "CgkIzentrilo0best1";
  /// The game's page on the social network, opened by the like button.
  static constexpr const char* SOCIAL_PAGE_LINK = "https://www.facebook.com/zentrilogame";
};
