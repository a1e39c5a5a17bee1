// The application's one-open-dialog rule as a test sees it: the window that holds it and its
// animation flag, installed while the recorder lives.
#pragma once

#include "addin/services/open_dialog.h"

namespace tvk_model_test {

class RecordingRule : public torvik_10102006::IOpenDialogRule {
 public:
  RecordingRule() : m_previous(torvik_10102006::COpenDialog::SetRule(this)) {}
  ~RecordingRule() override { torvik_10102006::COpenDialog::SetRule(m_previous); }
  RecordingRule(const RecordingRule&) = delete;
  RecordingRule& operator=(const RecordingRule&) = delete;

  void SetOpenDialog(const void* window, bool isDialog, int animation) override
  {
    open = isDialog ? window : nullptr;
    playing = animation;
  }
  const void* GetOpenDialog() const override { return open; }

  const void* open = nullptr;
  int playing = 0;

 private:
  torvik_10102006::IOpenDialogRule* m_previous;
};

}  // namespace tvk_model_test
