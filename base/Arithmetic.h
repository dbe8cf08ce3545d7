// Whole-number arithmetic shared by the reports, the progress and the sizes.
#pragma once

#include <cstdint>

// value / divisor (divisor above 0) rounded to the nearest whole number, a
// tie going to the even neighbour; exact for negative values too.
constexpr int64_t DivideRoundingToEven(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    int64_t rest = value % divisor;
    if (rest < 0) {  // the quotient rounded down, the rest in [0, divisor)
        rest += divisor;
        quotient -= 1;
    }
    if (2 * rest > divisor || (2 * rest == divisor && quotient % 2 != 0)) ++quotient;
    return quotient;
}
