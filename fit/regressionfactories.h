// Hands the data object's regression queue what only the curve-fitting library can make: the fit jobs, the
// error results, the result of a finished job and the reading of a result's device number.
#pragma once

// Registers them once, at start-up; calling it again changes nothing.
void RegisterRegressionFactories();
