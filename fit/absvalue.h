#pragma once

// −x when x < 0.0, otherwise x: −0.0 and NaN come back as they are, which maxNorm relies on.
inline double absValue(const double& x) { return x < 0.0 ? -x : x; }
