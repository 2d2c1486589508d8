// The transcendental functions for everything that decides play (bodies, tweens, the camera,
// blasts, the bag): one implementation compiled into every build, so that the desktop, a
// headless run and the browser compute the same bits (docs/replays.md). The square root is
// the processor's, exactly rounded on every target. Drawing and sound may use <cmath>.
#pragma once

#include <fizz_math.h>

namespace fw::fm {

inline float Sin(float x) { return fizz_sinf(x); }
inline float Cos(float x) { return fizz_cosf(x); }
inline float Atan2(float y, float x) { return fizz_atan2f(y, x); }
inline float Pow(float x, float y) { return fizz_powf(x, y); }
inline float Exp(float x) { return fizz_expf(x); }
inline float Log(float x) { return fizz_logf(x); }
inline float Sqrt(float x) { return __builtin_sqrtf(x); }
inline double Sin(double x) { return fizz_sin(x); }
inline double Cos(double x) { return fizz_cos(x); }
inline double Atan2(double y, double x) { return fizz_atan2(y, x); }
inline double Pow(double x, double y) { return fizz_pow(x, y); }
inline double Exp(double x) { return fizz_exp(x); }
inline double Log(double x) { return fizz_log(x); }
inline double Sqrt(double x) { return __builtin_sqrt(x); }

}  // namespace fw::fm
