#pragma once

// Products and quotients of doubles with an exponent of their own; for the engine's own use.

#include <cmath>
#include <compare>
#include <cstdint>

namespace rlc::detail {

/// A significand in [0.5, 1) (or 0) times 2^exponent, so products and quotients of doubles never overflow or underflow.
class WideNumber {
public:
    /// Holds `value`, which must be finite.
    explicit WideNumber(double value) noexcept
    {
        int exponent = 0;
        m_significand = std::frexp(value, &exponent);
        m_exponent = m_significand == 0.0 ? 0 : exponent;
    }

    /// Returns the product, exact in range and rounded once in the significand.
    friend WideNumber operator*(WideNumber a, WideNumber b) noexcept
    {
        return Normalised(a.m_significand * b.m_significand, a.m_exponent + b.m_exponent);
    }

    /// Returns the quotient; `b` must not be zero.
    friend WideNumber operator/(WideNumber a, WideNumber b) noexcept
    {
        return Normalised(a.m_significand / b.m_significand, a.m_exponent - b.m_exponent);
    }

    /// Returns the square root; the value must not be negative.
    friend WideNumber Sqrt(WideNumber a) noexcept
    {
        const bool odd = (a.m_exponent & 1) != 0;
        return Normalised(std::sqrt(odd ? 2.0 * a.m_significand : a.m_significand), (a.m_exponent - (odd ? 1 : 0)) / 2);
    }

    /// Returns -1, 0 or 1 as the value is negative, zero or positive.
    int Sign() const noexcept { return (m_significand > 0.0) - (m_significand < 0.0); }

    /// Returns the value as a double: infinite past the double range, zero or subnormal below it.
    double ToDouble() const noexcept
    {
        if (m_exponent > 4096)
            return m_significand * HUGE_VAL;
        if (m_exponent < -4096)
            return m_significand * 0.0;
        return std::ldexp(m_significand, static_cast<int>(m_exponent));
    }

    /// Orders two values as the numbers they stand for.
    friend std::partial_ordering operator<=>(WideNumber a, WideNumber b) noexcept
    {
        if (a.Sign() != b.Sign())
            return a.Sign() <=> b.Sign();
        if (a.Sign() == 0)
            return std::partial_ordering::equivalent;
        if (a.m_exponent != b.m_exponent)
            return a.Sign() > 0 ? a.m_exponent <=> b.m_exponent : b.m_exponent <=> a.m_exponent;
        return a.m_significand <=> b.m_significand;
    }

    /// Tells whether two values are the same number.
    friend bool operator==(WideNumber a, WideNumber b) noexcept { return (a <=> b) == 0; }

private:
    WideNumber() = default;

    static WideNumber Normalised(double significand, std::int64_t exponent) noexcept
    {
        WideNumber r;
        int shift = 0;
        r.m_significand = std::frexp(significand, &shift);
        r.m_exponent = r.m_significand == 0.0 ? 0 : exponent + shift;
        return r;
    }

    double m_significand = 0.0;
    std::int64_t m_exponent = 0;
};

} // namespace rlc::detail
