// Window labels kept in one process-wide table keyed by small ids, filled first thing at start-up.
#pragma once
#include <map>
#include <wx/string.h>

inline constexpr int kGuiTextCount = 104;  // ids 0 to 103

class cGuiTextTable {
 public:
  // Stores the 104 texts (insert or overwrite by id).
  void Init();
  // The text of the id; the placeholder "~~~~~" when the id is missing or the table not filled yet.
  // The pointer stays valid for the life of the process.
  const wxString* Get(int id) const;
  int Count() const { return static_cast<int>(m_texts.size()); }

 private:
  std::map<int, const wxString*> m_texts;
};

// One row of the table, as written in guitexts_table.cpp: ids 0 to 103 in order.
struct cGuiTextRow {
  int id;
  const wchar_t* text;
};
const cGuiTextRow* GuiTextRows();

// The process-wide table; empty until InitGuiTexts runs.
cGuiTextTable& GuiTextTable();
void InitGuiTexts();
const wxString* GetGuiText(int id);
