#include "core/guitexts.h"

#include <vector>

namespace {

// Made on first use, so that a look-up while static objects are initialised still finds it.
const wxString* Placeholder() {
  static const wxString placeholder(L"~~~~~");
  return &placeholder;
}

// The texts as wxString objects that live until the process ends, so that handed-out pointers stay valid.
const std::vector<wxString>& TextObjects() {
  static const std::vector<wxString> texts = [] {
    std::vector<wxString> made;
    made.reserve(kGuiTextCount);
    const cGuiTextRow* rows = GuiTextRows();
    for (int i = 0; i < kGuiTextCount; ++i) made.emplace_back(rows[i].text);
    return made;
  }();
  return texts;
}

}  // namespace

void cGuiTextTable::Init() {
  const cGuiTextRow* rows = GuiTextRows();
  const std::vector<wxString>& texts = TextObjects();
  for (int i = 0; i < kGuiTextCount; ++i) m_texts[rows[i].id] = &texts[i];
}

const wxString* cGuiTextTable::Get(int id) const {
  const auto found = m_texts.find(id);
  return found == m_texts.end() ? Placeholder() : found->second;
}

cGuiTextTable& GuiTextTable() {
  static cGuiTextTable table;
  return table;
}

void InitGuiTexts() { GuiTextTable().Init(); }

const wxString* GetGuiText(int id) { return GuiTextTable().Get(id); }
