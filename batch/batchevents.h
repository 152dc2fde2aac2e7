// What a running batch program tells its engine: events {code, text} and interactions, the requests that the
// engine serves before it returns (questions answered in place, holds, pause and halt).
#pragma once
#include "batch/number.h"

#include <cstdint>
#include <wx/string.h>

struct cBatchEvent {
  static constexpr int32_t message = 3;
  static constexpr int32_t print = 4;
  static constexpr int32_t comment = 5;
  static constexpr int32_t log = 6;
  static constexpr int32_t subroutineStarted = 9;    // the outermost call is being prepared
  static constexpr int32_t subroutineFinished = 10;  // the outermost call has ended
  static constexpr int32_t error = 12;

  int32_t code = 0;
  wxString text;
};

// Lives only for one call of OnBatchInteraction: a listener keeps no pointer to it.
class cBatchInteraction {
 public:
  static constexpr int32_t inputOk = 0;
  static constexpr int32_t inputYesNo = 1;
  static constexpr int32_t inputVar = 2;
  static constexpr int32_t at = 4;
  static constexpr int32_t waitMs = 5;
  static constexpr int32_t delay = 6;
  static constexpr int32_t contDelay = 7;
  static constexpr int32_t stop = 8;
  static constexpr int32_t end = 9;

  explicit cBatchInteraction(int32_t kind) : kind(kind) {}
  virtual ~cBatchInteraction() = default;

  int32_t kind;
};

template <class P>
class cBatchInteractionSingleParameterNoReturn : public cBatchInteraction {
 public:
  cBatchInteractionSingleParameterNoReturn(int32_t kind, const P& parameter)
      : cBatchInteraction(kind), parameter(parameter) {}
  P parameter;
};

template <class P, class R>
class cBatchInteractionSingleParameterOneReturn : public cBatchInteraction {
 public:
  cBatchInteractionSingleParameterOneReturn(int32_t kind, const P& parameter)
      : cBatchInteraction(kind), parameter(parameter) {}
  P parameter;
  R answer{};  // set by the listener before it returns
};

class cBatchInteractionInputVar : public cBatchInteraction {
 public:
  cBatchInteractionInputVar() : cBatchInteraction(inputVar) {}
  cNumber lowerBound;
  cNumber upperBound;
  wxString prompt;
  cNumber initialValue;
  cNumber result;  // set by the listener before it returns
};

// The engine implements it; the language relies on nothing it returns.
class cBatchEventListener {
 public:
  virtual ~cBatchEventListener() = default;
  virtual void OnBatchEvent(cBatchEvent& event) = 0;
  virtual void OnBatchInteraction(cBatchInteraction& interaction) = 0;
  // The file and clear-data commands ask the engine's first listener; without an answer nothing is chosen.
  virtual void OnFileDialogRequest(const wxString& message, wxString& folderOrPath, wxString& fileName,
                                   const wxString& wildcard, long style) {
    (void)message, (void)folderOrPath, (void)fileName, (void)wildcard, (void)style;
  }
  virtual bool OnClearDataRequest(bool force) {
    (void)force;
    return false;
  }
};
