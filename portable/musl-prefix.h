/* Included before each of musl's math sources, which are compiled here outside musl: the
   system's own headers serve for <math.h> and the rest, and every name the sources define
   gets a prefix, so that neither the host's C library nor the browser's (musl itself) is
   asked for one of them and no symbol is defined twice. */
#include <stdint.h>
#include <float.h>
#include <math.h>
#include <endian.h>

/* A target that can fuse a multiply and an add would take other paths in pow and log; all
   builds take the same one. */
#undef __FP_FAST_FMA
#undef __FP_FAST_FMAF

#define hidden __attribute__((__visibility__("hidden")))

#define sinf fizz_sinf
#define cosf fizz_cosf
#define atan2f fizz_atan2f
#define atanf fizz_atanf
#define powf fizz_powf
#define expf fizz_expf
#define logf fizz_logf
#define sin fizz_sin
#define cos fizz_cos
#define atan2 fizz_atan2
#define atan fizz_atan
#define pow fizz_pow
#define exp fizz_exp
#define log fizz_log
#define scalbn fizz_scalbn
#define floor fizz_floor
#define __sindf fizz___sindf
#define __cosdf fizz___cosdf
#define __rem_pio2f fizz___rem_pio2f
#define __rem_pio2_large fizz___rem_pio2_large
#define __rem_pio2 fizz___rem_pio2
#define __sin fizz___sin
#define __cos fizz___cos
#define __math_divzero fizz___math_divzero
#define __math_divzerof fizz___math_divzerof
#define __math_invalid fizz___math_invalid
#define __math_invalidf fizz___math_invalidf
#define __math_oflow fizz___math_oflow
#define __math_oflowf fizz___math_oflowf
#define __math_uflow fizz___math_uflow
#define __math_uflowf fizz___math_uflowf
#define __math_xflow fizz___math_xflow
#define __math_xflowf fizz___math_xflowf
#define __exp2f_data fizz___exp2f_data
#define __powf_log2_data fizz___powf_log2_data
#define __logf_data fizz___logf_data
#define __exp_data fizz___exp_data
#define __log_data fizz___log_data
#define __pow_log_data fizz___pow_log_data
#define __tan fizz___tan
#define __tandf fizz___tandf
#define __expo2 fizz___expo2
#define __expo2f fizz___expo2f
#define __rem_pio2l fizz___rem_pio2l
#define __sinl fizz___sinl
#define __cosl fizz___cosl
#define __tanl fizz___tanl
#define __polevll fizz___polevll
#define __p1evll fizz___p1evll
#define __lgamma_r fizz___lgamma_r
#define __lgammaf_r fizz___lgammaf_r
#define __math_invalidl fizz___math_invalidl

/* The system's <math.h> declared these under their own names, before the prefix. */
float fizz_sinf(float);
float fizz_cosf(float);
float fizz_atan2f(float, float);
float fizz_atanf(float);
float fizz_powf(float, float);
float fizz_expf(float);
float fizz_logf(float);
double fizz_sin(double);
double fizz_cos(double);
double fizz_atan2(double, double);
double fizz_atan(double);
double fizz_pow(double, double);
double fizz_exp(double);
double fizz_log(double);
double fizz_scalbn(double, int);
double fizz_floor(double);
