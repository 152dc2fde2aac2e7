// Hands the data object's regression queue what only the curve-fitting library can make: the fit jobs, the
// error results, the result of a finished job, the reading of a result's device number and of its data-file line.
#pragma once

// Registers them once, at start-up; calling it again changes nothing.
void RegisterRegressionFactories();
