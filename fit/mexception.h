// The exceptions of the matrix library. They stay inside fit/: the regression solver catches MException at
// its boundary, so the family is a root of its own and not a std::exception.
#pragma once
#include <string>

class MException {
 public:
  MException(const std::string& type, const std::string& function, const std::string& error);
  virtual ~MException() = default;

  std::string getType() const { return type; }
  std::string getFunction() const { return function; }
  std::string getError() const { return error; }
  std::string getHistory() const { return history; }

  // A function that passes the exception on appends its own signature; the history reads innermost first.
  void addHistory(const std::string& name);

 private:
  std::string type;      // "DimensionException" or "MatrixSingularException"
  std::string function;  // signature of the raising function
  std::string error;     // error text, often empty
  std::string history;   // each passing function's signature followed by "..."
};

// Runs body; an exception of kind Kind on its way out gets name appended to its history and leaves as a copy
// of kind Kind (so Kind = MException drops a more special kind). The name stays a plain pointer until an
// exception needs it, so that the arithmetic on the way through builds no text.
template <class Kind, class Body>
auto passOn(const char* name, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (Kind& e) {
    e.addHistory(name);
    throw Kind(e);
  }
}

// Sizes and indices.
class DimensionException : public MException {
 public:
  DimensionException(const std::string& function, const std::string& error);
};

// Singular matrices, met by the decompositions and the triangular solvers.
class MatrixSingularException : public MException {
 public:
  MatrixSingularException(const std::string& function, const std::string& error);
};
