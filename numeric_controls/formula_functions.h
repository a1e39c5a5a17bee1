// The tables of the formula language: functions by number of arguments, binary and prefix
// operators with their precedences, and constants. The parser class installs them.
#pragma once

#include <span>

namespace kinomat::formula {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);
using Fn3 = double (*)(double, double, double);
using FnN = double (*)(const double*, int);

/// A function of the language. A foldable one may be evaluated once at parse time when all
/// its arguments are constants.
template <typename Fn>
struct Function {
  const char* name;
  Fn fn;
  bool foldable;
};

/// A binary operator; a higher precedence binds tighter, every operator groups to the left.
struct BinaryOperator {
  const char* name;
  Fn2 fn;
  unsigned precedence;
  bool foldable;
};

/// A prefix (unary) operator.
struct PrefixOperator {
  const char* name;
  Fn1 fn;
  int precedence;
};

struct Constant {
  const char* name;
  double value;
};

std::span<const Function<Fn1>> UnaryFunctions();
std::span<const Function<Fn2>> BinaryFunctions();
std::span<const Function<Fn3>> TernaryFunctions();
/// Functions of one or more arguments ("sum", "avg", "min", "max").
std::span<const Function<FnN>> VariadicFunctions();
std::span<const BinaryOperator> BinaryOperators();
std::span<const PrefixOperator> PrefixOperators();
std::span<const Constant> Constants();

}  // namespace kinomat::formula
