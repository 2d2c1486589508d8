// The text of the SDL drawing path: fonts opened once per face and size, and lines rendered once.
#include "platform/SdlText.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/Storage.h"

namespace fw::sdl_draw {
namespace {

constexpr size_t kTextCacheLimit = 384;  // rendered text lines kept as textures
constexpr size_t kFontCacheLimit = 24;   // opened (face, size) pairs
constexpr int kMaxFontPixels = 200;      // larger text is drawn scaled up
const char* const kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";

// Font sizes are rounded so a tweened scale does not open a font per frame; the texture is
// then scaled to the exact size.
int QuantizeFontPixels(float px) {
  int q = px <= 40.f ? static_cast<int>(std::lround(px)) : static_cast<int>(std::lround(px / 4.f)) * 4;
  return std::clamp(q, 4, kMaxFontPixels);
}

// Only a regular file is handed to the font reader, which would wait on a FIFO for ever.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TextCache::TextCache(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {
  ttf_ = TTF_Init() == 0;
  if (!ttf_) Log::Warning(std::string("cannot start the font engine: ") + TTF_GetError());
}

TextCache::~TextCache() {
  Release();
  if (ttf_) TTF_Quit();
}

void TextCache::Release() {
  for (auto& [key, entry] : texts_)
    if (entry.tex) SDL_DestroyTexture(entry.tex);
  texts_.clear();
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  fonts_.clear();
}

TTF_Font* TextCache::FontOf(bool bold, int px) {
  if (!ttf_) return nullptr;
  const auto key = std::make_pair(bold, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (fonts_.size() >= kFontCacheLimit) {
    for (auto& [k, f] : fonts_)
      if (f) TTF_CloseFont(f);
    fonts_.clear();
  }
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  TTF_Font* font = nullptr;
  for (const std::string& dir :
       {assetsDir_.empty() ? std::string() : assetsDir_ + "/fonts/", std::string(kSystemFontDir)}) {
    if (dir.empty() || !FileExists(dir + file)) continue;
    // Read through the one reader (nothing but a regular file, never a wait on a FIFO) and
    // kept, since the fonts made from the bytes read them as long as they are open.
    auto bytes = fontBytes_.find(dir + file);
    if (bytes == fontBytes_.end()) {
      auto read = Files::ReadAll(dir + file);
      if (!read || read->size() > static_cast<size_t>(INT_MAX)) continue;
      bytes = fontBytes_.emplace(dir + file, std::move(*read)).first;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->second.data(), static_cast<int>(bytes->second.size()));
    if (rw && (font = TTF_OpenFontRW(rw, 1, px))) break;
  }
  if (!font && !fontWarned_) {
    Log::Warning(std::string("cannot open the font ") + file + " in " + assetsDir_ + "/fonts or " +
                 kSystemFontDir + "; text is not drawn");
    fontWarned_ = true;
  }
  fonts_[key] = font;
  return font;
}

// Lines are rendered white once and tinted when drawn, so colour fades cost nothing.
const TextCache::TextEntry* TextCache::LineTexture(const std::string& line, int px, bool bold) {
  TextKey key{line, px, bold};
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.tex ? &it->second : nullptr;
  }
  TextEntry entry;
  entry.lastUsed = frame_;
  if (TTF_Font* font = FontOf(bold, px)) {
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255})) {
      entry.tex = SDL_CreateTextureFromSurface(renderer_, s);
      entry.w = s->w;
      entry.h = s->h;
      SDL_FreeSurface(s);
      if (entry.tex) {
        SDL_SetTextureBlendMode(entry.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.tex, SDL_ScaleModeLinear);
      }
    }
  }
  auto [it, added] = texts_.emplace(std::move(key), entry);
  return it->second.tex ? &it->second : nullptr;
}

void TextCache::Trim() {
  if (texts_.size() <= kTextCacheLimit) return;
  std::vector<std::pair<uint64_t, TextKey>> byAge;
  for (const auto& [k, e] : texts_) byAge.push_back({e.lastUsed, k});
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const size_t drop = texts_.size() - kTextCacheLimit * 3 / 4;
  for (size_t i = 0; i < drop; ++i) {
    auto it = texts_.find(byAge[i].second);
    if (it->second.tex) SDL_DestroyTexture(it->second.tex);
    texts_.erase(it);
  }
}

void TextCache::Draw(SDL_Renderer* renderer, uint64_t frame, const std::string& text, Vec2 anchor,
                     const TextStyle& st) {
  renderer_ = renderer;
  frame_ = frame;
  if (st.px < 1.f) return;
  const int q = QuantizeFontPixels(st.px);
  TTF_Font* font = FontOf(st.bold, q);
  if (!font) return;
  const float k = st.px / static_cast<float>(q);
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const float lineH = static_cast<float>(TTF_FontHeight(font)) * k;
  const float top = -lineH * static_cast<float>(lines.size()) * 0.5f;
  const float outlinePx = std::max(1.f, st.px * 0.08f);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const TextEntry* e = LineTexture(lines[i], q, st.bold);
    if (!e) continue;
    const float w = static_cast<float>(e->w) * k, h = static_cast<float>(e->h) * k;
    const float left = st.align == TextAlign::Left ? 0.f : st.align == TextAlign::Right ? -w : -w * 0.5f;
    // The line's centre relative to the anchor, turned with the text.
    const Vec2 mid = Rotate(Vec2{left + w * 0.5f, top + lineH * (static_cast<float>(i) + 0.5f)}, st.angle);
    const Vec2 c = anchor + mid;
    auto blit = [&](Vec2 offset, Color col) {
      Tint(e->tex, col);
      const SDL_FRect dst{c.x + offset.x - w * 0.5f, c.y + offset.y - h * 0.5f, w, h};
      SDL_RenderCopyExF(renderer_, e->tex, nullptr, &dst, st.angle, nullptr, SDL_FLIP_NONE);
    };
    if (st.shadow.a > 0) blit(st.shadowOffset, st.shadow.WithAlpha(st.shadow.a * st.color.a));
    if (st.outline.a > 0) {
      const Color oc = st.outline.WithAlpha(st.outline.a * st.color.a);
      for (int d = 0; d < 8; ++d) {
        const float a = static_cast<float>(d) * kPi / 4;
        blit({std::cos(a) * outlinePx, std::sin(a) * outlinePx}, oc);
      }
    }
    blit({0, 0}, st.color);
  }
}

}  // namespace fw::sdl_draw
