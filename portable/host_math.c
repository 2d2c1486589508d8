/* The C library's functions under the shared names, for one thing only: measuring what the
   shared math costs against them (FIZZ_HOST_MATH, docs/performance.md). A build with these
   plays differently from the browser's. */
#include <math.h>

#include "fizz_math.h"

float fizz_sinf(float x) { return sinf(x); }
float fizz_cosf(float x) { return cosf(x); }
float fizz_atan2f(float y, float x) { return atan2f(y, x); }
float fizz_powf(float x, float y) { return powf(x, y); }
float fizz_expf(float x) { return expf(x); }
float fizz_logf(float x) { return logf(x); }
double fizz_sin(double x) { return sin(x); }
double fizz_cos(double x) { return cos(x); }
double fizz_atan2(double y, double x) { return atan2(y, x); }
double fizz_pow(double x, double y) { return pow(x, y); }
double fizz_exp(double x) { return exp(x); }
double fizz_log(double x) { return log(x); }
