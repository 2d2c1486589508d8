/* The floating-point functions of the simulation and the game's rules, from one C source
   compiled into every build (musl's, see docs/replays.md): the desktop's and the browser's
   C libraries round some results differently in the last bit, and one such bit in a body's
   angle is enough for two plays to part. */
#ifndef FIZZ_MATH_H
#define FIZZ_MATH_H

#ifdef __cplusplus
extern "C" {
#endif

float fizz_sinf(float);
float fizz_cosf(float);
float fizz_atan2f(float, float);
float fizz_powf(float, float);
float fizz_expf(float);
float fizz_logf(float);
double fizz_sin(double);
double fizz_cos(double);
double fizz_atan2(double, double);
double fizz_pow(double, double);
double fizz_exp(double);
double fizz_log(double);

#ifdef __cplusplus
}
#endif

#endif
