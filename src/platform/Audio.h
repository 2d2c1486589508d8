// Short synthesized sounds (no sound files): a few voices mixed in the audio callback.
// Headless runs and --mute never open the device, and Play is then a no-op.
#pragma once

namespace fw {

// Star: a star landing on the win panel (PlayStar gives each star its own note). Pause and
// Resume: the soft pair of the pause panel. Confetti: the rustle of the burst. Fanfare: the card
// after the last level. Nudge: a tap that did nothing.
enum class Sound {
  Pop,
  Merge,
  Blast,
  Unlock,
  Win,
  Lose,
  Click,
  Nudge,
  Star,
  Pause,
  Resume,
  Confetti,
  Fanfare
};

class Audio {
 public:
  static bool Open();
  static void Close();
  static bool IsOpen();
  static void Play(Sound sound, float volume = 1.0f);
  // The star sound of the n-th star (0, 1, 2): each a step higher than the one before.
  static void PlayStar(int n);
  // The player's sound setting: muted, Play makes no sound (the device stays open).
  static void SetMuted(bool muted);
  static bool Muted();
  // The player's effects volume, 0 to 1, scaling every sound started afterwards.
  static void SetVolume(float level);
  static float Volume();
};

}  // namespace fw
