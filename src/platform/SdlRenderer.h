// Factories of the SDL drawing backends: a window, or an offscreen surface for screenshots.
#pragma once

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace fw {
std::unique_ptr<Renderer> CreateWindowRenderer(const EngineConfig& config, std::string* error);
std::unique_ptr<Renderer> CreateOffscreenRenderer(int width, int height, const std::string& assetsDir);
}  // namespace fw
