// The functions, operators and constants of the formula language, and the tables that name
// them. Integer operators work on operands rounded (or truncated) to 32-bit integers.
#include "numeric_controls/formula_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <numbers>

#include "numeric_controls/integer_conversion.h"

namespace kinomat::formula {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// From 171 on n! exceeds the largest double.
constexpr double kFirstInfiniteFactorial = 171;

// The C library evaluates Bessel functions of integer order by recurrences whose length grows
// with the order (seconds at orders near 2^31); beyond this order the value is not computed.
constexpr int kLargestBesselOrder = 1000000;

// The generator of "rand" draws from 0 to this bound, as the language's 15-bit generator does.
constexpr int kRandomBound = 32767;

double Truth(bool b) { return b ? 1.0 : 0.0; }
int Rounded(double x) { return RoundToInt32(x); }
int Truncated(double x) { return TruncateToInt32(x).value; }

// Shift counts are taken modulo 32; shifts work on the 32-bit pattern.
int ShiftCount(double n) { return Rounded(n) & 31; }

double Sign(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }
double Rint(double x) { return std::floor(x + 0.5); }
double If(double c, double a, double b) { return c == 1.0 ? a : b; }

// The engine never calls a function of one or more arguments with none.
double Sum(const double* a, int n) { return std::accumulate(a, a + n, 0.0); }
double Avg(const double* a, int n) { return Sum(a, n) / n; }
double Min(const double* a, int n) { return *std::min_element(a, a + n); }
double Max(const double* a, int n) { return *std::max_element(a, a + n); }

double Rad(double x) { return x * std::numbers::pi / 180.0; }
double Deg(double x) { return x * 180.0 / std::numbers::pi; }
double Sqr(double x) { return x * x; }

// n! for n = floor(x); a negative (or NaN) argument has no factorial.
double Fact(double x) {
  const double n = std::floor(x);
  if (!(n >= 0)) return kNaN;
  if (n >= kFirstInfiniteFactorial) return kInfinity;
  double product = 1.0;
  for (int k = static_cast<int>(n); k > 1; --k) product *= k;
  return product;
}

double Rand(double a, double b) {
  const int r = std::rand() % (kRandomBound + 1);
  return r / static_cast<double>(kRandomBound) * (b - a) + a;
}

double Round(double x) { return RoundHalfAwayFromZero(x); }

double BesselOfOrder(double (*bessel)(int, double), double n, double x) {
  const int order = Rounded(n);
  if (order > kLargestBesselOrder || order < -kLargestBesselOrder) return kNaN;
  return bessel(order, x);
}
double BesselJn(double n, double x) { return BesselOfOrder(::jn, n, x); }
double BesselYn(double n, double x) { return BesselOfOrder(::yn, n, x); }

// Step at t0.
double Step(double t, double t0) { return Truth(!(t < t0)); }

// Periodic step of period T: 0 over the first fraction r of every period [d*T, (d+1)*T),
// 1 over the rest; 0 for a period not above 0 or a fraction above 1. The period's index d is
// t / T rounded down: rounded to the nearest, d*T would lie past t over the second half of
// every period and the step would never rise for r >= 0.5.
double PeriodicStep(double t, double period, double r) {
  if (period <= 0 || r > 1) return 0.0;
  const double d = std::floor(t / period);
  return Truth(t >= d * period + r * period);
}

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

double Negate(double x) { return -x; }
double LogicalNot(double x) { return Truth(Rounded(x) == 0); }
double BitwiseNot(double x) { return ~Rounded(x); }

double Add(double a, double b) { return a + b; }
double Subtract(double a, double b) { return a - b; }
double Multiply(double a, double b) { return a * b; }
double Divide(double a, double b) { return a / b; }
double Power(double a, double b) { return std::pow(a, b); }

// Remainder with the sign of the left operand; 0 for a zero divisor, and for INT_MIN % -1
// whose quotient does not fit.
double Modulo(double a, double b) {
  const int x = Rounded(a), y = Rounded(b);
  if (y == 0 || y == -1) return 0.0;
  return x % y;
}
double BitwiseAnd(double a, double b) { return Rounded(a) & Rounded(b); }
double BitwiseOr(double a, double b) { return Rounded(a) | Rounded(b); }
double BitwiseXor(double a, double b) { return Rounded(a) ^ Rounded(b); }
double LogicalAnd(double a, double b) { return Truth(Rounded(a) != 0 && Rounded(b) != 0); }
double LogicalOr(double a, double b) { return Truth(Rounded(a) != 0 || Rounded(b) != 0); }
double ShiftLeft(double a, double b) {
  return static_cast<int>(static_cast<unsigned>(Rounded(a)) << ShiftCount(b));
}
double ShiftRight(double a, double b) { return Rounded(a) >> ShiftCount(b); }

double TruncatedAnd(double a, double b) { return Truncated(a) & Truncated(b); }
double TruncatedOr(double a, double b) { return Truncated(a) | Truncated(b); }
double TruncatedXor(double a, double b) { return Truncated(a) ^ Truncated(b); }

double Less(double a, double b) { return Truth(a < b); }
double Greater(double a, double b) { return Truth(a > b); }
double LessEqual(double a, double b) { return Truth(a <= b); }
double GreaterEqual(double a, double b) { return Truth(a >= b); }
double Equal(double a, double b) { return Truth(a == b); }
double NotEqual(double a, double b) { return Truth(a != b); }

constexpr Function<Fn1> kUnary[] = {
    {"sin", [](double x) { return std::sin(x); }, true},
    {"cos", [](double x) { return std::cos(x); }, true},
    {"tan", [](double x) { return std::tan(x); }, true},
    {"asin", [](double x) { return std::asin(x); }, true},
    {"acos", [](double x) { return std::acos(x); }, true},
    {"atan", [](double x) { return std::atan(x); }, true},
    {"sinh", [](double x) { return std::sinh(x); }, true},
    {"cosh", [](double x) { return std::cosh(x); }, true},
    {"tanh", [](double x) { return std::tanh(x); }, true},
    {"asinh", [](double x) { return std::asinh(x); }, true},
    {"acosh", [](double x) { return std::acosh(x); }, true},
    {"atanh", [](double x) { return std::atanh(x); }, true},
    {"log2", [](double x) { return std::log2(x); }, true},
    {"log10", [](double x) { return std::log10(x); }, true},
    {"log", [](double x) { return std::log(x); }, true},
    {"ln", [](double x) { return std::log(x); }, true},
    {"exp", [](double x) { return std::exp(x); }, true},
    {"sqrt", [](double x) { return std::sqrt(x); }, true},
    {"sign", Sign, true},
    {"rint", Rint, true},
    {"abs", [](double x) { return std::fabs(x); }, true},
    {"rad", Rad, false},
    {"deg", Deg, false},
    {"sqr", Sqr, false},
    {"ceil", [](double x) { return std::ceil(x); }, false},
    {"floor", [](double x) { return std::floor(x); }, false},
    {"fact", Fact, false},
    {"round", Round, false},
    {"j0", [](double x) { return ::j0(x); }, false},
    {"j1", [](double x) { return ::j1(x); }, false},
    {"y0", [](double x) { return ::y0(x); }, false},
    {"y1", [](double x) { return ::y1(x); }, false},
    {"__bwnot", BitwiseNot, false},
    {"__lognot", LogicalNot, false},
};

constexpr Function<Fn2> kBinary[] = {
    {"rand", Rand, false},
    {"jn", BesselJn, false},
    {"yn", BesselYn, false},
    {"H", Step, false},
    {"__modulo", Modulo, false},
    {"__bwor", BitwiseOr, false},
    {"__bwand", BitwiseAnd, false},
    {"__xor", BitwiseXor, false},
    {"__logor", LogicalOr, false},
    {"__logand", LogicalAnd, false},
    {"__shl", ShiftLeft, false},
    {"__shr", ShiftRight, false},
    {"__supequal", GreaterEqual, false},
    {"__infequal", LessEqual, false},
    {"__equal", Equal, false},
    {"__notequal", NotEqual, false},
    {"__sup", Greater, false},
    {"__inf", Less, false},
    {"__mul", Multiply, false},
    {"__div", Divide, false},
    {"__pow", Power, false},
};

constexpr Function<Fn3> kTernary[] = {
    {"if", If, true},
    {"Hp", PeriodicStep, false},
    {"clamp", Clamp, false},
};

constexpr Function<FnN> kVariadic[] = {
    {"sum", Sum, true},
    {"avg", Avg, true},
    {"min", Min, true},
    {"max", Max, true},
};

constexpr BinaryOperator kBinaryOperators[] = {
    {"and", TruncatedAnd, 1, true},
    {"or", TruncatedOr, 1, true},
    {"xor", TruncatedXor, 1, true},
    {"&", BitwiseAnd, 1, false},
    {"|", BitwiseOr, 1, false},
    {"&&", LogicalAnd, 1, false},
    {"||", LogicalOr, 1, false},
    {"<=", LessEqual, 2, true},
    {">=", GreaterEqual, 2, true},
    {"!=", NotEqual, 2, true},
    {"==", Equal, 2, true},
    {"<", Less, 2, true},
    {">", Greater, 2, true},
    {"+", Add, 3, true},
    {"-", Subtract, 3, true},
    {"*", Multiply, 4, true},
    {"/", Divide, 4, true},
    {"%", Modulo, 4, false},
    {"^", Power, 5, true},
    {"<<", ShiftLeft, 5, false},
    {">>", ShiftRight, 5, false},
};

constexpr PrefixOperator kPrefixOperators[] = {
    {"-", Negate, 4},
    {"!", LogicalNot, 4},
    {"~", BitwiseNot, 4},
};

constexpr Constant kConstants[] = {
    {"pi", std::numbers::pi},
    {"e", std::numbers::e},
};

}  // namespace

std::span<const Function<Fn1>> UnaryFunctions() { return kUnary; }
std::span<const Function<Fn2>> BinaryFunctions() { return kBinary; }
std::span<const Function<Fn3>> TernaryFunctions() { return kTernary; }
std::span<const Function<FnN>> VariadicFunctions() { return kVariadic; }
std::span<const BinaryOperator> BinaryOperators() { return kBinaryOperators; }
std::span<const PrefixOperator> PrefixOperators() { return kPrefixOperators; }
std::span<const Constant> Constants() { return kConstants; }

}  // namespace kinomat::formula
