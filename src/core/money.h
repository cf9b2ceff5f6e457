#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>

namespace kq::core {

// Half away from zero on the decimal value shown: the value printed to 12
// decimals, so that 2.675 (stored as 2.67499999...) rounds up as the old
// runtime showed it, then taken to `decimals` places with a nudge of 1e-9 of
// the last place, which absorbs the error of a figure worked out in doubles.
double roundHalfAway(double value, int decimals);

// roundHalfAway to the cent written for a statement that must run on a
// server, over a double precision SQL expression: the same nudge and the
// same whole cents, halves away from zero. It skips the print to 12
// decimals, which moves a value by less than 5e-13: the cents can differ
// only for a value within 1e-11 of a half cent.
QString roundedCentsSql(const QString &expression);

// An amount of money in whole cents. A double (a value read from the
// database, a figure worked out at full precision) becomes the amount the
// "0.00" format shows for it, by roundHalfAway; sums and differences of
// amounts are exact.
class Money
{
public:
    constexpr Money() = default;
    // Rounded to the cent; not a number reads as zero, and an amount beyond
    // the range (about 92 trillion) stops at its end.
    Money(double value); // implicit: a stored REAL is the amount it shows
    static constexpr Money fromCents(qint64 cents) { return Money(cents, 0); }

    constexpr qint64 cents() const { return m_cents; }
    // The nearest double, as the database stores it (never -0).
    double toDouble() const { return double(m_cents) / 100.0; }
    constexpr bool isZero() const { return m_cents == 0; }

    // n times the amount, as an instalment count times the instalment.
    constexpr Money times(qint64 n) const { return fromCents(m_cents * n); }

    constexpr Money &operator+=(Money other)
    {
        m_cents += other.m_cents;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_cents -= other.m_cents;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr Money operator-(Money a) { return fromCents(-a.m_cents); }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

private:
    constexpr Money(qint64 cents, int)
        : m_cents(cents)
    {}
    qint64 m_cents = 0;
};

} // namespace kq::core
