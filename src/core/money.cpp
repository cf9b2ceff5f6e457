#include "core/money.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace kq::core {

namespace {

// A fraction of the last place that moves a figure worked out in doubles,
// just below a half, onto it.
constexpr double kNudge = 1e-9;

// 10^decimals; the powers a format uses exact, without pow()'s cost per value.
double tenTo(int decimals)
{
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    return decimals >= 0 && decimals < int(std::size(kTens)) ? kTens[decimals]
                                                             : std::pow(10.0, decimals);
}

// The value times `ten`, rounded half away from zero: a whole number.
double roundedScaled(double value, double ten)
{
    // Round the decimal text the value prints as. The text is made without
    // an allocation: this runs for every value shown.
    double printed = 0;
    char text[400];
    const auto [end, ec]
        = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 12);
    if (!std::isfinite(value) || ec != std::errc()
        || std::from_chars(text, end, printed).ec != std::errc())
        printed = QString::number(value, 'f', 12).toDouble();
    const double scaled = printed * ten;
    const double nudged = scaled + (scaled >= 0 ? kNudge : -kNudge);
    return std::round(nudged);
}

} // namespace

double roundHalfAway(double value, int decimals)
{
    const double ten = tenTo(decimals);
    return roundedScaled(value, ten) / ten;
}

QString roundedCentsSql(const QString &expression)
{
    // The sign times floor(|cents| + nudge + the largest double below one
    // half): that sum reaches the next whole cent from a half up and never
    // below it (+ 0.5 would lift the double just below a half as well), so it
    // is std::round's half away. The expression is written twice, no more: a
    // server works it out at each use.
    return QStringLiteral("sign(%1) * floor(abs((%1) * 100) + CAST('%2' AS double precision) + "
                          "CAST('0.49999999999999994' AS double precision)) / 100")
        .arg(expression, QString::number(kNudge));
}

Money::Money(double value)
{
    if (std::isnan(value))
        return;
    // 2^63 cents is a double exactly; anything from there on stops at the end.
    constexpr double kLimit = 9223372036854775808.0;
    const double cents = roundedScaled(value, 100.0);
    if (cents >= kLimit)
        m_cents = std::numeric_limits<qint64>::max();
    else if (cents <= -kLimit)
        m_cents = std::numeric_limits<qint64>::min();
    else
        m_cents = qint64(cents);
}

} // namespace kq::core
