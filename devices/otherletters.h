// A bus poll answered with another request's letters (a late reply to an earlier request, say) is left
// unanswered: the device answers, so it goes out again as after an attempt that met silence, and a status poll
// comes at its usual time. Its job asks it again itself while it has attempts, and hands on an empty answer
// where it had none left, never the other request's reply. A device that answers so again and again is never lost over it: after as many tries
// in a row as a silent device gets, such replies are only ignored.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <wx/string.h>

class cOtherLettersRetry {
 public:
  // Polls in a row asked again over a reply of other letters, as many as a silent device's attempts.
  static constexpr int kTries = 15;

  // The text of the poll (the request frame's text) that this reply left unanswered, also by digits without
  // letters or by an empty answer; empty when the reply carries the poll's own letters, nothing (the bare acknowledgement of a
  // trigger or a write), or the command is no frame. A reply of the poll's own letters starts the poll's
  // count of tries anew.
  std::string Unanswered(const wxString& command, const wxString& answer);
  // Whether the unanswered poll goes out again; counts the try.
  bool TakeTry(const std::string& request);
  // What a device does over the reply to its poll: an unanswered status poll "O" comes at its usual time
  // (statusCountdown set to statusTicks), any other goes out again by askAgain while it has tries.
  void Follow(const wxString& command, const wxString& answer, int& statusCountdown, int statusTicks,
              const std::function<void(const std::string& request)>& askAgain);

 private:
  std::map<std::string, int> tries;  // by request letters, the tries in a row
};
