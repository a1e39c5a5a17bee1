// Test support of the export dialog: its controls by identifier, the quality typed as the
// user types it.
#pragma once

#include "addin/ui/export_vk_dialog.h"
#include "numeric_controls/num_edit.h"

#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace tvk_model_test {

template <class W>
W* Control(QWidget& dialog, int id)
{
  return dialog.findChild<W*>(QString::number(id));
}

// Replaces the quality's text as the user types it.
inline void TypeQuality(torvik_10102006::CExportVKDlg& dialog, const QString& text)
{
  auto* edit = Control<CNumEdit>(dialog, torvik_10102006::CExportVKDlg::kIdQuality);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

}  // namespace tvk_model_test
