// The text of the SDL drawing path: the game's two faces opened at the sizes asked for, and each
// line rendered once into a white texture, tinted when drawn and kept while it is used. Inside
// the engine layer only (it names SDL).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/Math.h"
#include "platform/Render.h"

namespace fw::sdl_draw {

inline Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
inline SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

inline void Tint(SDL_Texture* tex, Color c) {
  const SDL_Color s = ToSdl(c);
  SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(tex, s.a);
}

struct TextStyle {
  float px = 32;
  bool bold = true;
  TextAlign align = TextAlign::Center;
  Color color{1, 1, 1, 1};
  Color outline{0, 0, 0, 0};
  Color shadow{0, 0, 0, 0};
  Vec2 shadowOffset{0, 0};
  float angle = 0;  // screen degrees, clockwise
};

class TextCache {
 public:
  // Fonts come from assetsDir/fonts, or else the system's DejaVu fonts. Starts the font engine,
  // which counts its callers: each cache holds one count until it goes.
  explicit TextCache(std::string assetsDir);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Lines split at '\n', centred on the anchor as a block; `frame` marks the lines in use.
  void Draw(SDL_Renderer* renderer, uint64_t frame, const std::string& text, Vec2 anchor,
            const TextStyle& st);
  // Lets go of the lines used longest ago once there are too many.
  void Trim();
  // Every texture and font goes: before the renderer that made the textures goes.
  void Release();

 private:
  struct TextKey {
    std::string text;
    int px;
    bool bold;
    bool operator<(const TextKey& o) const {
      return std::tie(px, bold, text) < std::tie(o.px, o.bold, o.text);
    }
  };
  struct TextEntry {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };

  TTF_Font* FontOf(bool bold, int px);
  const TextEntry* LineTexture(const std::string& line, int px, bool bold);

  std::string assetsDir_;
  bool ttf_ = false, fontWarned_ = false;
  SDL_Renderer* renderer_ = nullptr;  // of the Draw under way
  uint64_t frame_ = 0;
  std::map<std::string, std::string> fontBytes_;  // the font files read; before fonts_, so it outlives them
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
  std::map<TextKey, TextEntry> texts_;
};

}  // namespace fw::sdl_draw
