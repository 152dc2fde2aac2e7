// The double-buffered drawing surface: users draw into an off-screen buffer whenever their data change and
// copy it to the screen; a paint only copies the buffer, so a repaint never recomputes a drawing.
#pragma once
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>

class cGraphicPanel : public wxPanel {
 public:
  cGraphicPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  ~cGraphicPanel() override;

  // Fills the whole buffer with the background colour.
  virtual void ClearBuffer();
  // Called after a resize made a new buffer, before it is cleared; derived classes fit their layout to it.
  virtual void OnBufferResized() {}
  // Copies the buffer to the window now, outside a paint event.
  void BlitBuffer();

  wxSize GetBufferSize() const { return buffer.GetSize(); }

 protected:
  wxMemoryDC buffer;          // draw here; its font is the panel's font at normal weight
  wxColour backgroundColour;  // what ClearBuffer fills with

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnSize(wxSizeEvent& event);
  void MakeBitmap(const wxSize& size);

  wxBitmap bitmap;
  wxDECLARE_EVENT_TABLE();
};
