// Saves cut short by a kill leave their hidden copy behind: beside the file they were to replace, or in the
// temporary folder for a FIFO or device. Each copy has a note in a folder of the user's own while it lives, so
// that the next start can remove what a killed save left, wherever it lies.
#pragma once
#include <string>

// Keeps the notes in folder from now on (made with mode 0700 when missing) and removes the copies whose
// notes a killed run of this host left there, with their notes: each note is held (locked) by its run while
// its copy lives, so a live run's copy is never taken for a dead one's, whatever runs hold which locks. Only a
// copy that is still what its note says is removed: a plain file of this user with one name, hidden, the same
// device and inode; nothing is ever looked for by its name alone. A folder that is not this user's alone
// keeps no notes (false).
bool KeepUnfinishedSaveNotes(const std::string& folder);

// The note of one hidden copy, from Open until Close or the end of the object, held by this run all along.
class cUnfinishedSaveNote {
 public:
  cUnfinishedSaveNote() = default;
  cUnfinishedSaveNote(const cUnfinishedSaveNote&) = delete;
  cUnfinishedSaveNote& operator=(const cUnfinishedSaveNote&) = delete;
  ~cUnfinishedSaveNote() { Close(); }

  // The copy open at fd, named path; no note when notes are not kept.
  void Open(int fd, const std::string& path);
  void Close();

 private:
  std::string notePath;
  int noteFd = -1;  // holds the note's lock
};
