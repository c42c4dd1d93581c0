#include "plugin/Rng.h"

#include <algorithm>
#include <cmath>

namespace qv {

double Rng::gaussian(double mean, double sd)
{
    const double u1 = uniform();
    const double u2 = uniform();
    // A zero first draw would make the logarithm infinite; 1e-300 caps the
    // deviate at about 37.2 standard deviations.
    const double r = std::sqrt(-2.0 * std::log(std::max(u1, 1e-300)));
    return std::cos(6.283185307179586 * u2) * (r * sd) + mean;
}

} // namespace qv
