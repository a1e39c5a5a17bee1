// Test helper: whether a window a user opens can be read. It walks the window's visible
// widgets and names, window and control, each text drawn in less room than it needs (labels,
// buttons, check boxes, tabs, header sections, table cells and the numbers of edits (whose
// first digits would scroll out of sight) measured with their font
// against the room their style gives them, or shown elided; a header section that runs past
// its view's edge, behind the scroll bar), each pair of visible sibling
// controls drawn over each other (a control inside a sibling group's frame included, over one
// of the group's own controls), and each table column of numbers whose header names no unit.
// A header section or a cell cut with an ellipsis passes where it gives its whole text as tip.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace tvk_test {

struct LayoutCheckOptions {
  /// Headers of numeric columns that carry no unit by nature (an index, a count, a name).
  std::set<QString> unitlessHeaders{QString::fromUtf8("N°"), QString::fromUtf8("N"), QString("No"), QString("Nb"),
                                    QString::fromUtf8("Numéro"), QString("Position"), QString("Pos"),
                                    QString("Index"), QString::fromUtf8("Indice")};
  /// Headers that are a unit themselves (a curve's values headed by their unit alone).
  std::set<QString> unitHeaders{"m", "mm", "s", "deg", QString::fromUtf8("°"), "rad", "N", "N.m", "m/s",
                                QString::fromUtf8("m/s²"), "rad/s", QString::fromUtf8("rad/s²"), "tr/min", "kg"};
  /// Pairs of sibling controls (object names) that share a part of their place by design.
  std::set<std::pair<QString, QString>> overlapsAllowed;
  /// Whether numeric columns must name their unit.
  bool checkUnits = true;
  /// Rows of a table measured at most.
  int rowsMeasured = 40;
};

namespace layout_detail {

inline QString Describe(const QWidget* w)
{
  const QString name = w->objectName();
  if (!name.isEmpty() || w->parentWidget() == nullptr) return QString("%1 '%2'").arg(w->metaObject()->className(), name);
  // An unnamed part of a control (a header, a scroll bar) is told by the control it is in.
  return QString("%1 in %2").arg(w->metaObject()->className(), Describe(w->parentWidget()));
}

/// The text as drawn: the mnemonic's ampersand left out.
inline QString Shown(QString text)
{
  text.replace("&&", QString(QChar(0x1)));
  text.remove('&');
  text.replace(QChar(0x1), "&");
  return text;
}

/// The size a text needs, line by line.
inline QSize TextSize(const QFontMetrics& fm, const QString& text)
{
  return fm.size(Qt::TextShowMnemonic, text);
}

inline bool IsNumber(QString text)
{
  text = text.trimmed();
  if (text.isEmpty()) return false;
  bool ok = false;
  text.replace(',', '.');
  text.toDouble(&ok);
  return ok;
}

/// Whether a header names a unit: something between parentheses or brackets, or after a
/// slash or "en".
inline bool NamesUnit(const QString& header)
{
  const QString h = header.simplified();
  const auto between = [&](QChar open, QChar close) {
    const int a = h.indexOf(open);
    const int b = h.indexOf(close, a + 1);
    return a >= 0 && b > a + 1;
  };
  return between('(', ')') || between('[', ']') || h.contains(" en ");
}

class Walker {
 public:
  /// What a line edit keeps free on each side of its text, in pixels (Qt's own value).
  static constexpr int kLineEditMargin = 2;

  Walker(const QWidget& window, const LayoutCheckOptions& options) : m_window(window), m_options(options)
  {
    m_windowName = window.windowTitle().isEmpty() ? Describe(&window) : "'" + window.windowTitle() + "'";
  }

  std::vector<std::string> Run()
  {
    Visit(const_cast<QWidget*>(&m_window));
    return m_faults;
  }

 private:
  void Fault(const QWidget* w, const QString& what)
  {
    m_faults.push_back(QString("window %1, control %2: %3").arg(m_windowName, Describe(w), what).toStdString());
  }

  void Cut(const QWidget* w, const QString& text, int need, int room)
  {
    Fault(w, QString("text \"%1\" needs %2 px, has %3").arg(text).arg(need).arg(room));
  }

  bool Shown(const QWidget* w) const { return w == &m_window || w->isVisibleTo(&m_window); }

  void Visit(QWidget* w)
  {
    if (!Shown(w) || w->width() <= 0 || w->height() <= 0) return;
    Measure(w);
    std::vector<QWidget*> children;
    for (QObject* o : w->children()) {
      auto* child = qobject_cast<QWidget*>(o);
      if (child != nullptr && !child->isWindow() && Shown(child) && child->width() > 0 && child->height() > 0)
        children.push_back(child);
    }
    // The parts Qt lays out inside its own composite controls are its business.
    if (qobject_cast<QTabBar*>(w) == nullptr && qobject_cast<QAbstractSpinBox*>(w) == nullptr) Overlaps(children);
    for (QWidget* child : children) Visit(child);
  }

  static bool IsFrameOnly(const QWidget* w)
  {
    if (qobject_cast<const QGroupBox*>(w) != nullptr) return true;
    if (const auto* label = qobject_cast<const QLabel*>(w))
      return label->text().isEmpty() && label->pixmap().isNull() && label->frameShape() != QFrame::NoFrame;
    if (const auto* frame = qobject_cast<const QFrame*>(w)) {
      return qstrcmp(w->metaObject()->className(), "QFrame") == 0 &&
             (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine ||
              frame->frameShape() == QFrame::Box || frame->frameShape() == QFrame::StyledPanel ||
              frame->frameShape() == QFrame::Panel);
    }
    return false;
  }

  /// A plain widget with nothing in it draws nothing: a place kept for another.
  static bool IsEmptyPlace(const QWidget* w)
  {
    return qstrcmp(w->metaObject()->className(), "QWidget") == 0 && !w->autoFillBackground() &&
           w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
  }

  void Overlaps(const std::vector<QWidget*>& children)
  {
    for (std::size_t i = 0; i < children.size(); ++i) {
      for (std::size_t j = i + 1; j < children.size(); ++j) {
        QWidget* a = children[i];
        QWidget* b = children[j];
        if (!a->geometry().intersects(b->geometry())) continue;
        if (IsEmptyPlace(a) || IsEmptyPlace(b)) continue;
        if (m_options.overlapsAllowed.contains({a->objectName(), b->objectName()}) ||
            m_options.overlapsAllowed.contains({b->objectName(), a->objectName()}))
          continue;
        // A frame drawn round controls (a group box, a line, a box) holds them, as long as
        // none of them lies over the frame's own controls.
        if (IsFrameOnly(a) && a->geometry().contains(b->geometry())) {
          FrameHolds(a, b);
          continue;
        }
        if (IsFrameOnly(b) && b->geometry().contains(a->geometry())) {
          FrameHolds(b, a);
          continue;
        }
        const QRect common = a->geometry().intersected(b->geometry());
        Fault(a, QString("overlaps %1 over %2x%3 px at (%4, %5)")
                     .arg(Describe(b))
                     .arg(common.width())
                     .arg(common.height())
                     .arg(common.x())
                     .arg(common.y()));
      }
    }
  }

  /// A control drawn inside a sibling frame's area: a fault for each of the frame's own
  /// visible controls it lies over (where the frame shows them).
  void FrameHolds(const QWidget* frame, const QWidget* held)
  {
    for (QObject* o : frame->children()) {
      auto* inner = qobject_cast<QWidget*>(o);
      if (inner == nullptr || inner->isWindow() || !Shown(inner) || inner->width() <= 0 || inner->height() <= 0 ||
          IsEmptyPlace(inner))
        continue;
      const QRect shown = QRect(inner->mapTo(frame->parentWidget(), QPoint(0, 0)), inner->size()).intersected(frame->geometry());
      const QRect common = shown.intersected(held->geometry());
      if (common.isEmpty()) continue;
      Fault(held, QString("overlaps %1 inside %2 over %3x%4 px at (%5, %6)")
                      .arg(Describe(inner))
                      .arg(Describe(frame))
                      .arg(common.width())
                      .arg(common.height())
                      .arg(common.x())
                      .arg(common.y()));
    }
  }

  void Measure(QWidget* w)
  {
    if (auto* label = qobject_cast<QLabel*>(w)) return MeasureLabel(label);
    if (auto* button = qobject_cast<QPushButton*>(w)) return MeasurePush(button);
    if (auto* tool = qobject_cast<QToolButton*>(w)) return MeasureTool(tool);
    if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
      auto* button = static_cast<QAbstractButton*>(w);
      if (button->text().isEmpty()) return;
      const QSize hint = button->sizeHint();
      if (hint.width() > button->width()) Cut(button, ::tvk_test::layout_detail::Shown(button->text()), hint.width(), button->width());
      return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return MeasureEdit(edit);
    if (auto* bar = qobject_cast<QTabBar*>(w)) return MeasureTabs(bar);
    if (auto* header = qobject_cast<QHeaderView*>(w)) return MeasureHeader(header);
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) return MeasureCells(view);
  }

  void MeasureLabel(QLabel* label)
  {
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull()) return;
    if (text.contains(QChar(0x2026))) Fault(label, QString("text \"%1\" is elided").arg(text));
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    const QFontMetrics fm = label->fontMetrics();
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) indent = fm.horizontalAdvance('x') / 2;
    if (indent > 0) {
      if (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)) room.setWidth(room.width() - indent);
    }
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich || label->wordWrap()) {
      // Wrapped or rich text: the height it takes at the label's width.
      const int need = label->heightForWidth(label->width());
      if (need > label->height()) {
        Fault(label, QString("text \"%1\" needs %2 px of height, has %3").arg(text.left(60)).arg(need).arg(label->height()));
      }
      return;
    }
    const QString shown = label->buddy() != nullptr ? ::tvk_test::layout_detail::Shown(text) : text;
    const QSize need = TextSize(fm, shown);
    if (need.width() > room.width()) Cut(label, shown, need.width(), room.width());
    else if (need.height() > room.height() + 2)
      Fault(label, QString("text \"%1\" needs %2 px of height, has %3").arg(shown).arg(need.height()).arg(room.height()));
  }

  void MeasurePush(QPushButton* button)
  {
    const QString shown = ::tvk_test::layout_detail::Shown(button->text());
    if (shown.isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    if (button->menu() != nullptr) option.features |= QStyleOptionButton::HasMenu;
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int need = TextSize(button->fontMetrics(), shown).width();
    if (!button->icon().isNull()) need += button->iconSize().width() + 4;
    if (button->menu() != nullptr) need += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    if (need > room.width()) Cut(button, shown, need, room.width());
  }

  /// A tool button's text against the button less its style's frame (an icon shown beside
  /// or over the text takes its room too).
  void MeasureTool(QToolButton* button)
  {
    const QString shown = ::tvk_test::layout_detail::Shown(button->text());
    const Qt::ToolButtonStyle style = button->toolButtonStyle();
    if (shown.isEmpty() || style == Qt::ToolButtonIconOnly || (style == Qt::ToolButtonFollowStyle && !button->icon().isNull()))
      return;
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.toolButtonStyle = style;
    const QSize frame = button->style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, 0), button);
    QSize need = TextSize(button->fontMetrics(), shown) + frame;
    const bool icon = !button->icon().isNull() && style != Qt::ToolButtonTextOnly;
    if (icon && style == Qt::ToolButtonTextBesideIcon) need.rwidth() += button->iconSize().width() + 4;
    if (icon && style == Qt::ToolButtonTextUnderIcon) need.rheight() += button->iconSize().height() + 4;
    if (need.width() > button->width()) Cut(button, shown, need.width(), button->width());
    else if (need.height() > button->height())
      Fault(button, QString("text \"%1\" needs %2 px of height, has %3").arg(shown).arg(need.height()).arg(button->height()));
  }

  /// An edit's number against the room its style gives the text (inside its frame, less its
  /// text margins and the 2 pixels each side a line edit keeps): a number whose first digits
  /// have scrolled out of sight reads as another ("000" for 1000). A longer text, a path,
  /// scrolls as the user expects.
  void MeasureEdit(QLineEdit* edit)
  {
    const QString text = edit->displayText();
    if (text.isEmpty() || !IsNumber(text)) return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins();
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - margins.left() -
                     margins.right() - 2 * kLineEditMargin;
    const int need = edit->fontMetrics().horizontalAdvance(text);
    if (need > room) Cut(edit, text, need, room);
  }

  void MeasureTabs(QTabBar* bar)
  {
    const QFontMetrics fm = bar->fontMetrics();
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i)) continue;
      const QString shown = ::tvk_test::layout_detail::Shown(bar->tabText(i));
      int need = fm.horizontalAdvance(shown) + space;
      if (!bar->tabIcon(i).isNull()) need += bar->iconSize().width() + 4;
      const QRect rect = bar->tabRect(i);
      if (need > rect.width()) Cut(bar, shown, need, rect.width());
      if (rect.right() > bar->width() + 1 && !bar->usesScrollButtons())
        Fault(bar, QString("tab \"%1\" ends past the bar").arg(shown));
    }
  }

  void MeasureHeader(QHeaderView* header)
  {
    const QAbstractItemModel* model = header->model();
    if (model == nullptr) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int count = header->orientation() == Qt::Horizontal ? model->columnCount(header->rootIndex())
                                                               : model->rowCount(header->rootIndex());
    for (int i = 0; i < std::min(count, m_options.rowsMeasured); ++i) {
      if (header->isSectionHidden(i) || header->sectionSize(i) <= 0) continue;
      const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      QFont font = header->font();
      const QVariant own = model->headerData(i, header->orientation(), Qt::FontRole);
      if (own.isValid()) font = own.value<QFont>();
      const QSize need = QFontMetrics(font).size(0, text) + QSize(2 * margin, 2 * margin);
      const int across = header->orientation() == Qt::Horizontal ? header->sectionSize(i) : header->width();
      const int down = header->orientation() == Qt::Horizontal ? header->height() : header->sectionSize(i);
      // A section cut with an ellipsis may be, where it gives its whole heading as its tip.
      const bool cutAndTipped = header->textElideMode() != Qt::ElideNone &&
                                model->headerData(i, header->orientation(), Qt::ToolTipRole).toString().trimmed() == text.trimmed();
      if (need.width() > across && !cutAndTipped)
        Fault(header, QString("section \"%1\" needs %2 px, has %3").arg(text).arg(need.width()).arg(across));
      if (need.height() > down + margin)
        Fault(header, QString("section \"%1\" needs %2 px of height, has %3").arg(text).arg(need.height()).arg(down));
      // A section that begins in the view and runs on past its edge shows only a part of
      // its text; the rest is behind the view's scroll bar.
      const int start = header->sectionViewportPosition(i);
      const int view = header->orientation() == Qt::Horizontal ? header->viewport()->width() : header->viewport()->height();
      const int shown = std::min(start + header->sectionSize(i), view) - std::max(start, 0);
      const int needed = header->orientation() == Qt::Horizontal ? need.width() : need.height();
      if (start < view && start + header->sectionSize(i) > view && shown < needed) {
        Fault(header, QString("section \"%1\" shows %2 px of the %3 it needs: the rest is past the view's edge")
                          .arg(text)
                          .arg(shown)
                          .arg(needed));
      }
    }
  }

  static QHeaderView* ColumnHeader(QAbstractItemView* view)
  {
    if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
    return nullptr;
  }

  void MeasureCells(QAbstractItemView* view)
  {
    const QAbstractItemModel* model = view->model();
    QHeaderView* header = ColumnHeader(view);
    if (model == nullptr || header == nullptr) return;
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int rows = std::min(model->rowCount(view->rootIndex()), m_options.rowsMeasured);
    const auto* table = qobject_cast<QTableView*>(view);
    const bool wordWrap = table != nullptr ? table->wordWrap() : static_cast<QTreeView*>(view)->wordWrap();
    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
      if (header->isSectionHidden(c)) continue;
      bool numeric = false;
      for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model->index(r, c, view->rootIndex());
        const QRect cell = view->visualRect(index);
        if (cell.isEmpty()) continue;
        // Blanks at the end are not seen.
        QString text = model->data(index, Qt::DisplayRole).toString();
        while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
        if (text.isEmpty()) continue;
        numeric = numeric || IsNumber(text);
        QFont font = view->font();
        const QVariant own = model->data(index, Qt::FontRole);
        if (own.isValid()) font = own.value<QFont>();
        const QFontMetrics fm(font);
        int room = cell.width() - 2 * margin;
        const QVariant icon = model->data(index, Qt::DecorationRole);
        if (icon.isValid() && !icon.isNull()) room -= (view->iconSize().isValid() ? view->iconSize().width() : 16) + 4;
        if (wordWrap && text.trimmed().contains(' ')) {
          const int need = fm.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text).height();
          if (need > cell.height())
            Fault(view, QString("cell (%1, %2) \"%3\" needs %4 px of height, has %5").arg(r).arg(c).arg(text).arg(need).arg(cell.height()));
          continue;
        }
        const int need = fm.size(0, text).width();
        // A view that cuts its cells on one line with an ellipsis may, where each such cell
        // gives its whole text as its tip.
        const bool cutAndTipped = table != nullptr && !wordWrap && table->textElideMode() != Qt::ElideNone &&
                                  model->data(index, Qt::ToolTipRole).toString().trimmed() == text;
        if (need > room && !cutAndTipped) {
          Fault(view, QString("cell (%1, %2) \"%3\" needs %4 px, has %5").arg(r).arg(c).arg(text).arg(need).arg(room));
          break;  // one cut cell tells the column
        }
      }
      if (!numeric || !m_options.checkUnits || !header->isVisibleTo(&m_window)) continue;
      const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      if (!NamesUnit(title) && !m_options.unitlessHeaders.contains(title.simplified()) &&
          !m_options.unitHeaders.contains(title.simplified()))
        Fault(view, QString("column \"%1\" shows numbers without a unit").arg(title));
    }
  }

  const QWidget& m_window;
  const LayoutCheckOptions& m_options;
  QString m_windowName;
  std::vector<std::string> m_faults;
};

}  // namespace layout_detail

/// The faults of a window's layout, each naming the window and the control; none when the
/// window can be read.
inline std::vector<std::string> LayoutFaults(const QWidget& window, const LayoutCheckOptions& options = {})
{
  return layout_detail::Walker(window, options).Run();
}

/// The faults of a window shown as a user opens it, its layout settled; the window is hidden
/// again once read.
inline std::vector<std::string> ShownLayoutFaults(QWidget& window, const LayoutCheckOptions& options = {})
{
  window.show();
  QCoreApplication::processEvents();
  std::vector<std::string> faults = LayoutFaults(window, options);
  window.hide();
  return faults;
}

/// The faults as one text, a line each (for a test's message).
inline std::string JoinFaults(const std::vector<std::string>& faults)
{
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}

}  // namespace tvk_test
