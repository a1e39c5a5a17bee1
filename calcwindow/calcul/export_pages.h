// The pages of the parameter export: one page per degree of freedom (dialog 3011) and the
// list of loads (dialog 3012), and the sheet that shows them.
#pragma once

#include "calcwindow/calcul/parameter_file.h"

#include <QWidget>

#include <vector>

class CDoubleEdit;
class CIntegerEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QDialog;

/// One degree of freedom: enabled, as displacement, label, bounds, increment and steps.
class CConfigPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int IDD = 3011;
  static constexpr int IDC_ENABLED = 3017, IDC_LINK = 3018, IDC_COMPONENT = 3019, IDC_LABEL = 3020,
                       IDC_VALUE = 3021, IDC_MINIMUM = 3022, IDC_MAXIMUM = 3023, IDC_CAPTION = 3024,
                       IDC_DISPLACEMENT = 3025, IDC_STEPS = 3026, IDC_UNIT = 3027, IDC_INCREMENT = 3028;
  static constexpr int kFewestSteps = 10, kMostSteps = 1000;
  /// The names of the link, component, label, minimum, maximum, increment and steps fields,
  /// in this order.
  static constexpr const char* kFieldNames[] = {"Liaison :", "Composante :", "Libellé :", "Minimum :",
                                                "Maximum :", "Incrément :", "Nbre de pas :"};

  CConfigPage(const kinomat::DofPage& page, QWidget* parent = nullptr);
  /// The page as the user left it.
  kinomat::DofPage GetPage();

 private:
  void ApplyRules();

  kinomat::DofPage m_page;
  QCheckBox* m_enabled;
  QCheckBox* m_displacement;
  QLineEdit* m_label;
  CDoubleEdit* m_minimum;
  CDoubleEdit* m_maximum;
  CDoubleEdit* m_increment;
  CIntegerEdit* m_steps;
  QLabel* m_caption;
  QLabel* m_unit;
};

/// A list of items with check boxes under one column "Item", each with its icon of the image
/// list when one is given.
class CItemsPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int IDD = 3012;
  static constexpr int IDC_LIST = 3029;
  CItemsPage(const std::vector<kinomat::LoadItem>& items, const void* images, QWidget* parent = nullptr);
  std::vector<kinomat::LoadItem> GetItems() const;

 private:
  std::vector<kinomat::LoadItem> m_items;
  QTreeWidget* m_list;
};
