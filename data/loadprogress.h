// The bar that a load advances; the window side shows it, tests count it.
#pragma once

class cLoadProgress {
 public:
  virtual ~cLoadProgress() = default;
  // 0 to 100, rising.
  virtual void Update(int percent) = 0;
};
