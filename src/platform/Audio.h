// Short synthesized sounds (no sound files): a few voices mixed in the audio callback.
// Headless runs and --mute never open the device, and Play is then a no-op.
#pragma once

namespace fw {

enum class Sound { Pop, Merge, Blast, Unlock, Win, Lose, Click, Nudge };

class Audio {
 public:
  static bool Open();
  static void Close();
  static bool IsOpen();
  static void Play(Sound sound, float volume = 1.0f);
};

}  // namespace fw
