/*
 * Carries error texts out of the matrix code; the two derived kinds differ from the base only in
 * the type text they fix.
 */
#include "fit/mexception.h"

MException::MException(const std::string& type, const std::string& function, const std::string& error)
    : type(type), function(function), error(error) {}

void MException::addHistory(const std::string& name) {
  // Passing f, then g leaves "f...g...".
  history += name;
  history += "...";
}

DimensionException::DimensionException(const std::string& function, const std::string& error)
    : MException("DimensionException", function, error) {}

MatrixSingularException::MatrixSingularException(const std::string& function, const std::string& error)
    : MException("MatrixSingularException", function, error) {}
