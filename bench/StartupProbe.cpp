// The start-up baseline: what any process that uses the game's libraries pays to begin.
#include "StartupProbe.h"

#include <SDL.h>
#include <box2d/box2d.h>

namespace fw::bench {

int StartupBaseline() {
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
  b2World world(b2Vec2(0, -9.81f));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  body->CreateFixture(&circle, 1);
  world.Step(1.0f / 60.0f, 8, 3);
  SDL_Quit();
  return 0;
}

}  // namespace fw::bench
