// Factories of the SDL drawing backends: a window, or an offscreen surface for screenshots.
// Both draw through the same code over an SDL_Renderer, so a screenshot shows what the window
// shows.
#pragma once

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace fw {
// Opens the window of config.width x config.height (accelerated with vsync, software as a
// fallback). Needs SDL_Init(SDL_INIT_VIDEO) first. A message on failure.
Result<std::unique_ptr<Renderer>> CreateWindowRenderer(const EngineConfig& config);
// Draws into memory; needs no display and no SDL_Init. Sets the Screen to width x height, and
// follows later changes of the Screen's size. Fonts come from assetsDir/fonts (or the system's
// DejaVu fonts). nullptr (with a warning) when the surface cannot be made.
std::unique_ptr<Renderer> CreateOffscreenRenderer(int width, int height, const std::string& assetsDir);
}  // namespace fw
