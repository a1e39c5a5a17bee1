// Curvano's entry points: the curve window on a curve data block, modal or modeless, and the
// options sheet of the display units alone; the about box of the curve window.
#pragma once

#include "curves/curvanodlg.h"

#include <QDialog>

class CCrbDataStruct;
class QWidget;

/// Opens the curve window on the data block, which is read before the call returns and never
/// afterwards. Modeless (nonzero): returns at once; the window tells the owner through notify
/// (1025 opened, 1024 point while synchronised, 1026 closed) and deletes itself when closed.
/// Modal: returns when the window closes, with no notice. The increment is the animation step
/// of a modeless window; the last argument is not used. A null block opens the empty window
/// after "Data file not found !!!".
void ShowGraph(QWidget* owner, const CCrbDataStruct* data, int modeless, int increment, int unused,
               curvano::Notify notify = {});

/// The options sheet restricted to the two unit pages; however it closes, OK or Cancel, the
/// units its pages hold are written to the options key.
void ConfigUnits();

namespace curvano {
/// The version shown by the about box.
const char* Version();
}  // namespace curvano

/// "A propos de Curvano".
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
