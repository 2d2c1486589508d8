// A challenge link: a won play that anyone can check, as the query of an address
// (`...?challenge=PAYLOAD`). The payload holds what the play depends on (game version, content
// digest, seed, window, the player files it started from, every press, release and change of
// focus up to the win) and what it claims (the level won, the moves left, the stars), packed,
// compressed and written in the URL-safe base64 alphabet, with a checksum. The checksum finds
// a link cut short or changed by accident; it is no seal: a link changed on purpose is found by
// playing it, since a play that did not happen does not win as it claims.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Result.h"
#include "replay/ReplayFile.h"

namespace fw {

struct ChallengeClaim {
  int level = 0;  // the player's level number
  int movesLeft = 0;
  int stars = 0;       // 1 to 3
  uint64_t frame = 0;  // the frame the win was decided at: the play ends there
  bool operator==(const ChallengeClaim&) const = default;
};

struct Challenge {
  // The play: as a replay, with no check (check.frames is the claim's frame).
  ReplayData play;
  ChallengeClaim claim;
};

struct ChallengeLimits {
  static constexpr size_t kMaxLinkBytes = 1u << 20;       // a link read; browsers take no longer address
  static constexpr size_t kMaxShareBytes = 64u << 10;     // a link made: what every browser opens
  static constexpr size_t kMaxUnpackedBytes = 16u << 20;  // what a payload may unpack to
};

// The payload: the query's value, without the address around it.
std::string EncodeChallenge(const Challenge& challenge);
// From a whole address (`https://.../?challenge=P&x#y`), `challenge=P`, or the payload alone.
// The message says plainly why a link is refused: not a link, damaged, or an impossible play.
Result<Challenge> DecodeChallenge(std::string_view link);
// Whether the text is meant as a challenge link rather than as a replay file.
bool LooksLikeChallengeLink(std::string_view text);

// The play up to the win, as a challenge: the events after the win's frame are left out.
Challenge ChallengeOfWin(const ReplayData& recorded, const ChallengeClaim& claim);
// The same, straight to the payload: what a run being recorded shares, without a copy of it.
std::string EncodeChallengeOfWin(const ReplayData& recorded, const ChallengeClaim& claim);

// "won level 6 with 3 moves left, 3 stars"
std::string ClaimLine(const ChallengeClaim& claim);

}  // namespace fw
