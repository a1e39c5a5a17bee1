// Second-order jets: a quantity with its first and second derivatives along one path q(t) =
// q + q̇·t. A joint writes each of its position equations once, as a function template over
// the number type; evaluated on jets it gives the exact partial derivatives of the equation
// (along each unit q̇) and the velocity-product part of its second time derivative.
#pragma once

#include <cmath>

namespace vorta {

struct Tjet {
    double v = 0.0;   // value
    double d1 = 0.0;  // first derivative along the path
    double d2 = 0.0;  // second derivative along the path

    Tjet() = default;
    Tjet(double valeur) : v(valeur) {}
    Tjet(double valeur, double derivee, double seconde) : v(valeur), d1(derivee), d2(seconde) {}
};

inline Tjet operator+(const Tjet& a, const Tjet& b)
{
    return {a.v + b.v, a.d1 + b.d1, a.d2 + b.d2};
}
inline Tjet operator-(const Tjet& a, const Tjet& b)
{
    return {a.v - b.v, a.d1 - b.d1, a.d2 - b.d2};
}
inline Tjet operator-(const Tjet& a) { return {-a.v, -a.d1, -a.d2}; }
inline Tjet operator*(const Tjet& a, const Tjet& b)
{
    return {a.v * b.v, a.d1 * b.v + a.v * b.d1, a.d2 * b.v + 2.0 * a.d1 * b.d1 + a.v * b.d2};
}
inline Tjet operator/(const Tjet& a, const Tjet& b)
{
    const double q = a.v / b.v;
    const double q1 = (a.d1 - q * b.d1) / b.v;
    const double q2 = (a.d2 - 2.0 * q1 * b.d1 - q * b.d2) / b.v;
    return {q, q1, q2};
}
inline Tjet& operator+=(Tjet& a, const Tjet& b) { return a = a + b; }
inline Tjet& operator-=(Tjet& a, const Tjet& b) { return a = a - b; }

inline Tjet sin(const Tjet& a)
{
    const double s = std::sin(a.v), c = std::cos(a.v);
    return {s, c * a.d1, c * a.d2 - s * a.d1 * a.d1};
}
inline Tjet cos(const Tjet& a)
{
    const double s = std::sin(a.v), c = std::cos(a.v);
    return {c, -s * a.d1, -s * a.d2 - c * a.d1 * a.d1};
}
inline Tjet sqrt(const Tjet& a)
{
    const double r = std::sqrt(a.v);
    const double r1 = a.d1 / (2.0 * r);
    return {r, r1, (a.d2 - 2.0 * r1 * r1) / (2.0 * r)};
}
// atan(y/x) continued through the angle's branch: the derivative of the polar angle.
inline Tjet atan_quotient(const Tjet& y, const Tjet& x, double angle)
{
    const double r2 = x.v * x.v + y.v * y.v;
    const double n1 = x.v * y.d1 - y.v * x.d1;
    const double a1 = n1 / r2;
    const double n2 = x.v * y.d2 - y.v * x.d2;
    const double r2_1 = 2.0 * (x.v * x.d1 + y.v * y.d1);
    return {angle, a1, (n2 - a1 * r2_1) / r2};
}

inline double valeur(double a) { return a; }
inline double valeur(const Tjet& a) { return a.v; }

}  // namespace vorta
