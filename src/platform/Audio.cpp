/*
 * Turns sound requests into short synthesized tones, mixed as mono float samples. Play and
 * PlayStar pick the notes and hand them to Start, which fills a free slot in a fixed set of
 * voices. SDL then calls Mix, which renders the voices that are on and frees each one as its
 * length runs out. Both sides share one state, so the voices are filled under the device lock,
 * which holds the callback off.
 */
#include "platform/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Math.h"

namespace fw {
namespace {

constexpr int kRate = 44100;
constexpr int kVoices = 16;

// One voice: a tone gliding from f0 to f1 with an exponential decay, plus optional noise.
struct Voice {
  bool on = false;
  // Times are in seconds, f0 and f1 in hertz, phase in whole cycles; decay is the rate in
  // exp(-decay * t), and noise is the share of the tone that noise replaces.
  double t = 0, length = 0, f0 = 0, f1 = 0, phase = 0, decay = 8, noise = 0, volume = 1;
  uint32_t seed = 1;
};

struct AudioState {
  SDL_AudioDeviceID device = 0;
  bool muted = false;
  float level = 1;  // the player's effects volume, over every sound
  std::array<Voice, kVoices> voices{};
};
AudioState& A() {
  static AudioState a;
  return a;
}

void Mix(void*, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<float*>(stream);
  const int n = bytes / static_cast<int>(sizeof(float));
  // The voices add into the buffer, so it has to start from silence.
  for (int i = 0; i < n; ++i) out[i] = 0;
  for (Voice& v : A().voices) {
    if (!v.on) continue;
    for (int i = 0; i < n && v.on; ++i) {
      const double p = v.t / v.length;
      const double f = v.f0 + (v.f1 - v.f0) * p;
      // Summing the phase step by step keeps the wave continuous while the pitch glides; for a 700
      // to 1300 Hz tone the step is 1000 / kRate at half length.
      v.phase += f / kRate;
      double s = std::sin(v.phase * 2 * kPi) * 0.7 + std::sin(v.phase * 4 * kPi) * 0.15;
      if (v.noise > 0) {
        v.seed = v.seed * 1664525u + 1013904223u;
        // The shift leaves 23 bits, 0 to 8388607, which the division and subtraction map to -1 up
        // to just under 1.
        s = s * (1 - v.noise) + ((v.seed >> 9) / 4194304.0 - 1.0) * v.noise;
      }
      // Ramps up from zero over the first 2.5 ms, so a voice doesn't begin with a click.
      const double attack = std::min(1.0, v.t * 400);
      out[i] += static_cast<float>(s * attack * std::exp(-v.decay * v.t) * v.volume * 0.25);
      v.t += 1.0 / kRate;
      if (v.t >= v.length) v.on = false;
    }
  }
  for (int i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

// Call with the device locked. When all the voices are busy the new tone is dropped; length must
// be above zero, since Mix divides by it.
void Start(double length, double f0, double f1, double decay, double noise, float volume) {
  for (Voice& v : A().voices) {
    if (v.on) continue;
    v = Voice{true, 0, length, f0, f1, 0, decay, noise, volume * A().level, static_cast<uint32_t>(f0 * 97)};
    return;
  }
}

}  // namespace

bool Audio::Open() {
  AudioState& a = A();
  if (a.device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = Mix;
  // With no changes allowed, SDL converts for the hardware and Mix can rely on the requested
  // format.
  a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!a.device) return false;
  SDL_PauseAudioDevice(a.device, 0);
  return true;
}

void Audio::Close() {
  AudioState& a = A();
  if (!a.device) return;
  SDL_CloseAudioDevice(a.device);
  a.device = 0;
}

bool Audio::IsOpen() { return A().device != 0; }

void Audio::SetMuted(bool muted) { A().muted = muted; }
bool Audio::Muted() { return A().muted; }
// A NaN would pass through the clamp, so non-finite levels become full volume.
void Audio::SetVolume(float level) { A().level = std::isfinite(level) ? std::clamp(level, 0.f, 1.f) : 1.f; }
float Audio::Volume() { return A().level; }

void Audio::PlayStar(int n) {
  AudioState& a = A();
  if (!a.device || a.muted) return;
  // A major triad upwards, one note a star, with a bell's quick shimmer above it.
  static constexpr double kNotes[] = {659.3, 784.0, 1046.5};
  const double f = kNotes[std::clamp(n, 0, 2)];
  SDL_LockAudioDevice(a.device);
  Start(0.45, f, f, 6, 0, 0.9f);
  Start(0.25, f * 2, f * 2.02, 12, 0, 0.35f);
  SDL_UnlockAudioDevice(a.device);
}

void Audio::Play(Sound sound, float volume) {
  AudioState& a = A();
  if (!a.device || a.muted) return;
  // One lock spans the whole switch, so the notes of a chord start in the same buffer.
  SDL_LockAudioDevice(a.device);
  switch (sound) {
    case Sound::Pop:
      Start(0.12, 700, 1300, 30, 0.05, volume);
      break;
    case Sound::Merge:
      Start(0.35, 300, 900, 9, 0.0, volume);
      break;
    case Sound::Blast:
      Start(0.6, 140, 40, 6, 0.75, volume);
      break;
    case Sound::Unlock:
      Start(0.3, 900, 1800, 10, 0.1, volume);
      break;
    case Sound::Win:
      Start(0.5, 523, 523, 5, 0, volume);
      Start(0.5, 659, 659, 5, 0, volume * 0.8f);
      Start(0.6, 784, 784, 4, 0, volume * 0.7f);
      break;
    case Sound::Lose:
      Start(0.7, 400, 180, 4, 0.05, volume);
      break;
    case Sound::Click:
      Start(0.05, 1200, 1000, 40, 0.2, volume);
      break;
    case Sound::Nudge:
      Start(0.09, 330, 260, 28, 0.0, volume);
      break;  // low and short: a tap that did nothing
    case Sound::Star:
      Start(0.45, 784, 784, 6, 0, volume);
      break;
    case Sound::Pause:
      Start(0.18, 520, 330, 14, 0.02, volume * 0.8f);
      break;
    case Sound::Resume:
      Start(0.18, 330, 520, 14, 0.02, volume * 0.8f);
      break;
    case Sound::Confetti:
      Start(0.5, 2400, 1800, 7, 0.85, volume * 0.5f);
      break;
    case Sound::Fanfare:
      Start(0.35, 523, 523, 6, 0, volume);
      Start(0.5, 784, 784, 4, 0, volume * 0.8f);
      Start(0.9, 1046, 1046, 3, 0, volume * 0.7f);
      break;
  }
  SDL_UnlockAudioDevice(a.device);
}

}  // namespace fw
