/*
 * std::modf does the split: -2.75 stores -2 and returns -0.75.
 */
#include "particles/engine/core/WholeFraction.h"

#include <cmath>

double SplitWholeFraction(double x, double& whole)
{
    return std::modf(x, &whole);
}
