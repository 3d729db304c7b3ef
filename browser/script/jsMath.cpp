// Math and Boolean.
#include "browser/script/jsMath.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "browser/script/jsConvert.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsString.h"

namespace {

// Backs the script-visible Math object and the Boolean class. A Math call arrives through the
// method table in a wrapper that turns its arguments into doubles with Arg, computes on plain
// doubles, and hands the answer to Result, which makes it a script value again. A failed
// conversion leaves its exception pending, and the wrapper returns undefined without computing.
// The Boolean methods instead unwrap this through ThisBoolean. The two init functions build the
// objects and attach the tables.
constexpr int kFixed = JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT;
constexpr double kPi = 3.141592653589793;

// Shared by all contexts of the process, so the generator is seeded once, on the first call of
// MathRandom.
bool gSeeded = false;

// The argument as a double (NaN, the infinities and -0 included); false with an exception pending.
bool Arg(js_Context* cx, js_Value v, double* out) {
  js_Value n = js_toNumber(cx, v);
  // The conversion reports failure only through the pending exception, so this test must come
  // before n is used; on failure *out keeps its old value.
  if (cx->exception != JS_UNDEFINED) return false;
  *out = js_valueToDouble(n);
  return true;
}

js_Value Result(js_Context* cx, double d) {
  // -0 == 0 is true, so only the sign bit tells the zeros apart. Round(-0.3) gives -0.0, which
  // leaves here as JS_NEGZERO.
  if (d == 0 && std::signbit(d)) return JS_NEGZERO;
  return js_newNumber(cx, d);
}

using Unary = double (*)(double);

// The functions of one argument whose special cases are tabled: each handles NaN, the zeros and the
// infinities before calling the library.
double Abs(double x) { return std::fabs(x); }
double Acos(double x) {
  if (std::isnan(x) || x > 1 || x < -1) return NAN;
  return x == 1 ? 0.0 : std::acos(x);
}
double Asin(double x) {
  if (std::isnan(x) || x > 1 || x < -1) return NAN;
  // Returning x itself rather than 0.0 keeps the sign of a -0 argument; Sin, Tan, Atan, Ceil,
  // Floor, Round and Sqrt do the same.
  return x == 0 ? x : std::asin(x);
}
double Atan(double x) {
  if (x == 0 || std::isnan(x)) return x;
  if (std::isinf(x)) return x > 0 ? kPi / 2 : -kPi / 2;
  return std::atan(x);
}
double Ceil(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  // Values between -1 and 0 round up to zero but keep their sign: -0.5 gives -0.
  if (x > -1 && x < 0) return -0.0;
  return std::ceil(x);
}
double Cos(double x) {
  if (!std::isfinite(x)) return NAN;
  return x == 0 ? 1.0 : std::cos(x);
}
double Exp(double x) {
  if (std::isnan(x)) return x;
  if (x == 0) return 1.0;
  if (std::isinf(x)) return x > 0 ? x : 0.0;
  return std::exp(x);
}
double Floor(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  if (x > 0 && x < 1) return 0.0;
  return std::floor(x);
}
double Log(double x) {
  if (std::isnan(x) || x < 0) return NAN;
  if (x == 0) return -INFINITY;
  if (x == 1) return 0.0;
  return std::isinf(x) ? x : std::log(x);
}
double Round(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  // Needed for the largest double below 0.5: adding 0.5 to it rounds to 1.0, and the floor below
  // would answer 1 instead of 0.
  if (x > 0 && x < 0.5) return 0.0;
  // For -0.5 the floor below would compute +0, losing the sign.
  if (x >= -0.5 && x < 0) return -0.0;
  // Ties go towards +Infinity: 2.5 becomes floor(3.0) = 3, while -2.5 becomes floor(-2.0) = -2.
  return std::floor(x + 0.5);
}
double Sin(double x) {
  if (!std::isfinite(x)) return NAN;
  return x == 0 ? x : std::sin(x);
}
double Sqrt(double x) {
  // The zero test catches -0 too, which is returned unchanged.
  if (std::isnan(x) || x == 0) return x;
  if (x < 0) return NAN;
  return std::isinf(x) ? x : std::sqrt(x);
}
double Tan(double x) {
  if (!std::isfinite(x)) return NAN;
  return x == 0 ? x : std::tan(x);
}

// Expects y above 0, as fmod keeps the sign of its dividend: fmod(-3, 2) is -1, not 1. Pow
// therefore negates a negative exponent first. Fractions are not odd: fmod(2.5, 2) is 0.5.
bool IsOdd(double y) { return std::fmod(y, 2) == 1; }

double Pow(double x, double y) {
  if (std::isnan(y)) return NAN;
  // Stands before the NaN test of x, so NaN to the power 0 is 1.
  if (y == 0) return 1.0;
  if (std::isnan(x)) return NAN;
  const double ax = std::fabs(x);
  if (std::isinf(y)) {
    // C's pow answers 1 for a base of 1 or -1 with an infinite exponent; script expects NaN.
    if (ax == 1) return NAN;
    const bool big = std::isinf(x) || ax > 1;
    // The result is infinite when a large base meets +Infinity or a small one meets -Infinity. For
    // 0.5 and -Infinity both sides are false, hence equal, and the answer is Infinity; for 2 and
    // -Infinity they differ, giving 0.
    return (y > 0) == big ? INFINITY : 0.0;
  }
  if (x == 0 && !std::signbit(x)) return y > 0 ? 0.0 : INFINITY;
  if (x == INFINITY) return y > 0 ? INFINITY : 0.0;
  // +0 has already returned, so x is -0 here and y is finite and nonzero. Only odd exponents carry
  // the sign over: -0 to the power -3 is -Infinity, to the power -2 Infinity.
  if (x == 0) return y > 0 ? (IsOdd(y) ? -0.0 : 0.0) : (IsOdd(-y) ? -INFINITY : INFINITY);
  if (x == -INFINITY) return y > 0 ? (IsOdd(y) ? -INFINITY : INFINITY) : (IsOdd(-y) ? -0.0 : 0.0);
  return std::pow(x, y);
}

double Atan2(double y, double x) {
  if (std::isnan(y) || std::isnan(x)) return NAN;
  if ((y > 0) && x == 0) return kPi / 2;
  if (y == 0 && !std::signbit(y)) {
    // -0 >= 0 holds, so a negative zero x has to be picked out by its sign bit before the
    // comparison below.
    if (x == 0 && std::signbit(x)) return kPi;
    const double xs = std::isinf(x) ? 0.0 : x;
    return xs >= 0 ? 0.0 : kPi;
  }
  if (y == 0) {
    if (x == 0 && std::signbit(x)) return -kPi;
    const double xs = std::isinf(x) ? 0.0 : x;
    return xs >= 0 ? -0.0 : -kPi;
  }
  if (y < 0 && x == 0) return -kPi / 2;
  // From here on neither y nor x is zero or NaN, so a value that is not finite is an infinity. A
  // finite y with x = -Infinity gives pi with the sign of y.
  if (std::isfinite(y)) {
    if (x == INFINITY) return y > 0 ? 0.0 : -0.0;
    if (x == -INFINITY) return y > 0 ? kPi : -kPi;
  } else if (std::isfinite(x)) {
    return y > 0 ? kPi / 2 : -kPi / 2;
  } else {
    // Both are infinite, so the answer is the diagonal of the quadrant: y = Infinity with x =
    // -Infinity gives 3 * pi / 4.
    if (y > 0) return x > 0 ? kPi / 4 : 3 * kPi / 4;
    return x > 0 ? -kPi / 4 : -3 * kPi / 4;
  }
  return std::atan2(y, x);
}

js_Value CallUnary(js_Context* cx, const js_CallRecord* call, Unary f) {
  double x = 0;
  if (!Arg(cx, call->args[0], &x)) return JS_UNDEFINED;
  return Result(cx, f(x));
}

// The method table needs functions with the native signature, so the macro wraps each double
// function in one that passes it to CallUnary.
#define JS_MATH_UNARY(name, f) \
  js_Value name(js_Context* cx, const js_CallRecord* call) { return CallUnary(cx, call, f); }
JS_MATH_UNARY(MathAbs, Abs)
JS_MATH_UNARY(MathAcos, Acos)
JS_MATH_UNARY(MathAsin, Asin)
JS_MATH_UNARY(MathAtan, Atan)
JS_MATH_UNARY(MathCeil, Ceil)
JS_MATH_UNARY(MathCos, Cos)
JS_MATH_UNARY(MathExp, Exp)
JS_MATH_UNARY(MathFloor, Floor)
JS_MATH_UNARY(MathLog, Log)
JS_MATH_UNARY(MathRound, Round)
JS_MATH_UNARY(MathSin, Sin)
JS_MATH_UNARY(MathSqrt, Sqrt)
JS_MATH_UNARY(MathTan, Tan)
#undef JS_MATH_UNARY

js_Value MathPow(js_Context* cx, const js_CallRecord* call) {
  double x = 0, y = 0;
  // The arguments are converted left to right, and a failure on the first skips the second.
  if (!Arg(cx, call->args[0], &x) || !Arg(cx, call->args[1], &y)) return JS_UNDEFINED;
  return Result(cx, Pow(x, y));
}

js_Value MathAtan2(js_Context* cx, const js_CallRecord* call) {
  double y = 0, x = 0;
  // The first script argument is y, the second x.
  if (!Arg(cx, call->args[0], &y) || !Arg(cx, call->args[1], &x)) return JS_UNDEFINED;
  return Result(cx, Atan2(y, x));
}

// max and min over all actual arguments; NaN wins, and -0 counts as below +0.
js_Value MinMax(js_Context* cx, const js_CallRecord* call, bool max) {
  // The start value is also the answer for a call without arguments: max gives -Infinity, min
  // Infinity.
  double result = max ? -INFINITY : INFINITY;
  for (int i = 0; i < call->argc; ++i) {
    double b = 0;
    // Reads argv rather than args, because args stops at seven entries.
    if (!Arg(cx, call->argv[i], &b)) return JS_UNDEFINED;
    if (i == 0) {
      result = b;
      continue;
    }
    // Goes on instead of stopping, so the later arguments are still converted and can still raise
    // their exceptions.
    if (std::isnan(result)) continue;
    bool take = std::isnan(b);
    if (!take && b == result && b == 0) {
      // Equal zeros compare the same, so the sign bits decide: max of -0 and 0 takes the 0, min of
      // 0 and -0 takes the -0.
      take = max ? std::signbit(result) && !std::signbit(b) : !std::signbit(result) && std::signbit(b);
    } else if (!take) {
      take = max ? result < b : b < result;
    }
    if (take) result = b;
  }
  return Result(cx, result);
}

js_Value MathMax(js_Context* cx, const js_CallRecord* call) { return MinMax(cx, call, true); }
js_Value MathMin(js_Context* cx, const js_CallRecord* call) { return MinMax(cx, call, false); }

js_Value MathRandom(js_Context* cx, const js_CallRecord*) {
  if (!gSeeded) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    gSeeded = true;
  }
  // rand() spans 0 to RAND_MAX (2^31 - 1 here): the result stays below 1.
  return js_newNumber(cx, static_cast<double>(std::rand()) / (static_cast<double>(RAND_MAX) + 1.0));
}

// max and min are listed with 2, though MinMax goes through all actual arguments.
const js_MethodSpec kMathMethods[] = {
    {"abs", MathAbs, 1},     {"acos", MathAcos, 1},     {"asin", MathAsin, 1},   {"atan", MathAtan, 1},
    {"atan2", MathAtan2, 2}, {"ceil", MathCeil, 1},     {"cos", MathCos, 1},     {"exp", MathExp, 1},
    {"floor", MathFloor, 1}, {"log", MathLog, 1},       {"max", MathMax, 2},     {"min", MathMin, 2},
    {"pow", MathPow, 2},     {"random", MathRandom, 0}, {"round", MathRound, 1}, {"sin", MathSin, 1},
    {"sqrt", MathSqrt, 1},   {"tan", MathTan, 1},
};

const js_MethodSpec kBooleanMethods[] = {
    {"toString", js_booleanToString, 0},
    {"valueOf", js_booleanValueOf, 0},
};

// this as a boolean (a Boolean object's value); NO value with a TypeError pending otherwise.
js_Value ThisBoolean(js_Context* cx, const js_CallRecord* call) {
  js_Value v = call->thisv;
  if (js_isObject(v) && js_objectOf(v)->kind == JS_ATOM_Boolean) v = js_objectOf(v)->value;
  // Tested after unwrapping, so one check covers both a plain boolean and the value taken from an
  // object. The failure mark differs from JS_FALSE, which is a valid answer.
  if (js_isBoolean(v)) return v;
  js_throwTypeError(cx, JS_UNDEFINED);
  return JS_NOVALUE;
}

}  // namespace

int js_initMathObject(js_Context* cx, js_Object* global) {
  js_Object* math = js_newObject(cx, JS_ATOM_Math, js_standardPrototype(JS_ATOM_Object));
  if (!math || !global) return 0;
  js_RootGuard guard(cx);
  // The guard keeps the new object alive while the constants and methods are made.
  guard.push(js_objectValue(math));
  js_defineProperty(global, js_predefinedAtom(JS_ATOM_Math), js_objectValue(math), kFixed);
  const struct {
    int atom;
    double value;
  } constants[] = {
      {JS_ATOM_E, 2.718281828459045},        {JS_ATOM_LN10, 2.302585092994046},    {JS_ATOM_LN2, 0.6931471805599453},
      {JS_ATOM_LOG2E, 1.4426950408889634},   {JS_ATOM_LOG10E, 0.4342944819032518}, {JS_ATOM_PI, kPi},
      {JS_ATOM_SQRT1_2, 0.7071067811865476}, {JS_ATOM_SQRT2, 1.4142135623730951},
  };
  for (const auto& c : constants) {
    js_Value v = js_newNumber(cx, c.value);
    // Any pending exception counts as failure, so the context must have none when this function is
    // entered.
    if (cx->exception != JS_UNDEFINED) return 0;
    js_defineProperty(math, js_predefinedAtom(c.atom), v, kFixed);
  }
  js_defineMethods(cx, math, kMathMethods, static_cast<int>(std::size(kMathMethods)));
  return cx->exception == JS_UNDEFINED;
}

int js_initBooleanClass(js_Context* cx, js_Object* global) {
  js_Object* proto = js_newObject(cx, JS_ATOM_Boolean, js_standardPrototype(JS_ATOM_Object));
  if (!proto) return 0;
  // With the Boolean kind and a value of its own, the prototype itself passes ThisBoolean.
  proto->value = JS_FALSE;
  return js_initStandardClass(cx, global, JS_ATOM_Boolean, proto, js_booleanConstructor, 1, kBooleanMethods,
                              static_cast<int>(std::size(kBooleanMethods))) != nullptr;
}

js_Value js_booleanConstructor(js_Context*, const js_CallRecord* call) {
  const js_Value b = js_toBoolean(call->args[0]);
  // A plain call answers the primitive; "new" falls through and turns the this object into a
  // Boolean object. new Boolean(false) thus returns an object holding false.
  if (!call->construct || !js_isObject(call->thisv)) return b;
  js_Object* self = js_objectOf(call->thisv);
  self->kind = JS_ATOM_Boolean;
  self->value = b;
  return call->thisv;
}

js_Value js_booleanToString(js_Context* cx, const js_CallRecord* call) {
  js_Value b = ThisBoolean(cx, call);
  // ThisBoolean has already left the TypeError pending; its internal mark must not reach the
  // script.
  if (b == JS_NOVALUE) return JS_UNDEFINED;
  return js_predefinedAtom(b == JS_TRUE ? JS_ATOM_true : JS_ATOM_false);
}

js_Value js_booleanValueOf(js_Context* cx, const js_CallRecord* call) {
  js_Value b = ThisBoolean(cx, call);
  return b == JS_NOVALUE ? JS_UNDEFINED : b;
}
