/*
 * Implements fixed-point currency arithmetic on an int64 count of ten-thousandths. Each operation
 * computes in 128-bit integers so that intermediate products cannot wrap, then narrows with an
 * overflow check that raises ErrOverflow. Multiplication and division rescale by 10 000 and round
 * half to even through DivideHalfEven. Parsing rounds the same way at the fourth decimal. ToText
 * prints the shortest exact decimal.
 */
#include "platform/vb/Currency.h"

#include "platform/vb/Error.h"

#include <cmath>
#include <limits>

namespace vb {

namespace {

// Quotient of a / b rounded half to even.
int64_t DivideHalfEven(__int128 a, __int128 b)
{
    // A positive divisor lets the remainder fix-up below assume b > 0.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    __int128 q = a / b;
    __int128 r = a % b;
    // C++ division truncates toward zero, so a negative a gives a negative remainder; moving q
    // down and r up by b gives the floor and a remainder in [0, b). For example, -7 / 2 gives q =
    // -3 and r = -1, which become q = -4 and r = 1.
    if (r < 0) {
        q -= 1;
        r += b;
    }
    // q is the floor; decide between q and q + 1.
    if (2 * r > b || (2 * r == b && (q & 1) != 0)) {
        q += 1;
    }
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) {
        Raise(ErrOverflow);
    }
    return static_cast<int64_t>(q);
}

int64_t Checked(__int128 value)
{
    if (value > std::numeric_limits<int64_t>::max() ||
        value < std::numeric_limits<int64_t>::min()) {
        Raise(ErrOverflow);
    }
    return static_cast<int64_t>(value);
}

} // namespace

std::optional<Currency> Currency::TryFromDouble(double value)
{
    // nearbyint follows the current floating-point rounding mode, which is round half to even
    // unless it has been changed.
    const double scaled = std::nearbyint(value * Scale);
    // 2^63 is the first value that no longer fits.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 ||
        scaled < -9223372036854775808.0) {
        return std::nullopt;
    }
    return FromScaled(static_cast<int64_t>(scaled));
}

Currency Currency::FromDouble(double value)
{
    if (auto amount = TryFromDouble(value)) {
        return *amount;
    }
    Raise(ErrOverflow);
}

Currency Currency::FromText(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    __int128 scaled = 0;
    int decimals = 0;
    bool digits = false;
    bool point = false;
    int roundDigit = -1; // the fifth decimal, for rounding
    bool beyond = false; // any non-zero decimal after the fifth
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            Raise(ErrTypeMismatch);
        }
        digits = true;
        // Integer digits and the first four decimals go into scaled. The fifth decimal is kept
        // only for rounding, and any later digits only record whether something non-zero follows.
        if (!point || decimals < 4) {
            scaled = scaled * 10 + (c - '0');
            // Stopping at 2^64 while accumulating keeps a long digit string from overflowing
            // __int128; the exact int64 range is checked at the end by Checked.
            if (scaled > (static_cast<__int128>(1) << 64)) {
                Raise(ErrOverflow);
            }
            if (point) {
                ++decimals;
            }
        } else if (roundDigit < 0) {
            roundDigit = c - '0';
        } else if (c != '0') {
            beyond = true;
        }
    }
    if (!digits) {
        Raise(ErrTypeMismatch);
    }
    // Pads the missing decimals: "7" becomes 70000 and "1.5" becomes 15000.
    for (; decimals < 4; ++decimals) {
        scaled *= 10;
    }
    // Rounds half to even on the fifth decimal: "0.00005" stays 0 because 0 is even, "0.00015"
    // becomes 2 because 1 is odd, and "0.000051" becomes 1 because a later digit is non-zero.
    if (roundDigit > 5 || (roundDigit == 5 && (beyond || (scaled & 1) != 0))) {
        scaled += 1;
    }
    // The sign is applied only now, so rounding works on the magnitude and the rounded value is
    // then negated.
    return FromScaled(Checked(negative ? -scaled : scaled));
}

std::string Currency::ToText() const
{
    const bool negative = scaled_ < 0;
    // Unsigned, so that the smallest value has a magnitude too.
    const uint64_t magnitude =
        negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(scaled_) : scaled_;
    std::string text = std::to_string(magnitude / Scale);
    uint64_t fraction = magnitude % Scale;
    if (fraction != 0) {
        // Adding Scale keeps the leading zeros: a fraction of 5 prints as 10005, giving ".0005"; a
        // fraction of 5000 prints as 15000, whose trailing zeros are dropped to give ".5".
        std::string decimals = std::to_string(fraction + Scale).substr(1);
        while (decimals.back() == '0') {
            decimals.pop_back();
        }
        text += '.' + decimals;
    }
    return negative ? '-' + text : text;
}

Currency Currency::operator-() const
{
    // Negating -2^63 needs 128 bits; the result, 2^63, then fails Checked.
    return FromScaled(Checked(-static_cast<__int128>(scaled_)));
}

Currency& Currency::operator+=(Currency other)
{
    scaled_ = Checked(static_cast<__int128>(scaled_) + other.scaled_);
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    scaled_ = Checked(static_cast<__int128>(scaled_) - other.scaled_);
    return *this;
}

Currency& Currency::operator*=(Currency other)
{
    // The product of two scaled values carries Scale twice, so it is divided by Scale once: 1.5 *
    // 2 is 15000 * 20000 / 10000 = 30000, which is 3.
    scaled_ = DivideHalfEven(static_cast<__int128>(scaled_) * other.scaled_, Scale);
    return *this;
}

Currency& Currency::operator/=(Currency other)
{
    if (other.scaled_ == 0) {
        Raise(ErrDivisionByZero);
    }
    // The dividend is scaled up first so that the quotient keeps four decimals: 1 / 3 is 10000 *
    // 10000 / 30000 = 3333.33, which rounds to 3333.
    scaled_ = DivideHalfEven(static_cast<__int128>(scaled_) * Scale, other.scaled_);
    return *this;
}

} // namespace vb
