// The fluorescence arithmetic of a saturation pulse, on the stored fixed-point values: yields and fractions
// with 3 decimals (1000 is 1.000), ETR with 1, the ETR factor with 2. NO_VALUE in, or a value that cannot be
// computed, gives NO_VALUE out.
#pragma once
#include <cstdint>

// The integer nearest to x, halves away from zero; NO_VALUE when that is no int32.
int32_t NearestOrNone(double x);

// The factor as stored: 0 stands for the default 0.84.
int32_t StoredEtrFactor(int32_t etrFactor);
// Y(II) from F and Fm'.
int32_t EffectiveYield(int32_t f, int32_t fmPrime);
// ETR from Y(II), PAR and the stored ETR factor; NO_VALUE without a factor unless Y(II) × PAR is 0.
int32_t ElectronTransportRate(int32_t yield, int32_t par, int32_t etrFactor);
// The ETR factor that reproduces a stored ETR; 0 when Fm', Y(II) or PAR is 0, else NO_VALUE without an ETR.
int32_t EtrFactorFromEtr(int32_t par, int32_t f, int32_t fmPrime, int32_t etr);

struct cPulseReading {
  int32_t f;
  int32_t fmPrime;
  int32_t yield;    // Y(II)
  int32_t foPrime;  // NO_VALUE when the device did not measure it
  bool foFm;        // the dark-adapted reference pulse itself
};

struct cQuenching {
  int32_t fvFm;
  int32_t qP;
  int32_t qN;
  int32_t npq;
  int32_t qL;
  int32_t yNo;
  int32_t yNpq;
  int32_t foPrime;  // the reading's, or the estimate from the reference pair when it had none
};

// Fv/Fm and the quenching values of a pulse against the dark-adapted reference pair Fo, Fm.
cQuenching ComputeQuenching(const cPulseReading& pulse, int32_t fo, int32_t fm);
