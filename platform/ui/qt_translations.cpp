// Qt's French catalogue, loaded from Qt's translations folder, and the file dialogs' columns
// that the catalogue leaves in English or in the system's locale: the type and the date.
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <clocale>

namespace tvk::ui {

namespace {

// The columns of a file dialog's detailed list.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
// Dates as a French list writes them, whatever the system's locale.
const QString kFrenchDate = QStringLiteral("dd/MM/yyyy HH:mm");
// Room left beside a column's widest text, in pixels: the style's margins are measured, this
// is the air that keeps a text from touching the next column.
constexpr int kColumnAir = 12;

// A file's kind as a French file list names it: "Dossier", "Fichier" and its extension
// ("Fichier crb"), or "Fichier" alone; Qt would give the system's English names.
QString FrenchKind(const QFileInfo& file)
{
    if (file.isDir()) return QStringLiteral("Dossier");
    const QString extension = file.suffix();
    return extension.isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + extension;
}

// A file's size as a French list writes it ("122 octets", "1,20 Kio"), nothing for a folder;
// Qt would write it in the system's language.
QString FrenchSize(const QFileInfo& file)
{
    if (file.isDir()) return {};
    return QLocale(QLocale::French, QLocale::France).formattedDataSize(file.size());
}

// The file list as the dialog's views show it, its size, type and date columns in French.
class FrenchFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files != nullptr && role == Qt::DisplayRole) {
            if (index.column() == kSizeColumn) return FrenchSize(files->fileInfo(mapToSource(index)));
            if (index.column() == kTypeColumn) return FrenchKind(files->fileInfo(mapToSource(index)));
            if (index.column() == kDateColumn) return FrenchDate(files->lastModified(mapToSource(index)));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The size and type columns as wide as their texts, the date column as its header and a date
// need, and all within the list's width.
void WidenColumns(QTreeView& view)
{
    QHeaderView* header = view.header();
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    for (const int column : {kSizeColumn, kTypeColumn}) {
        // (the view's own measure of a column's cells, public where the view is seen as any view)
        const int widest = static_cast<QAbstractItemView&>(view).sizeHintForColumn(column) + kColumnAir;
        if (header->sectionSize(column) < widest) header->resizeSection(column, widest);
    }
    const QString title = view.model()->headerData(kDateColumn, Qt::Horizontal).toString();
    const int titleWidth = header->fontMetrics().horizontalAdvance(title) + 2 * headerMargin;
    const QString date = FrenchDate(QDateTime(QDate(2000, 12, 28), QTime(20, 58)));
    const int dateWidth = view.fontMetrics().horizontalAdvance(date) + 2 * cellMargin;
    const int dates = std::max(titleWidth, dateWidth) + kColumnAir;
    if (header->sectionSize(kDateColumn) < dates) header->resizeSection(kDateColumn, dates);
    // The last column whole in the list: the dialog grows by what runs past the list's edge.
    const int overflow = header->length() - view.viewport()->width();
    if (overflow > 0) view.window()->resize(view.window()->width() + overflow, view.window()->height());
}

// Puts the French columns into every file dialog of the program drawn by Qt itself, once,
// when it is first shown; each folder listed widens them as its files need.
class FrenchFileDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog == nullptr || dialog->property(kDone).toBool()) return false;
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view == nullptr) return false;  // a dialog of the desktop's own
        dialog->setProperty(kDone, true);
        dialog->setProxyModel(new FrenchFileColumns(dialog));
        WidenColumns(*view);
        if (auto* files = dialog->findChild<QFileSystemModel*>()) {
            QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] { WidenColumns(*view); });
        }
        return false;
    }

private:
    static constexpr const char* kDone = "tvkFrenchColumns";
};

}  // namespace

QString FrenchDate(const QDateTime& when)
{
    return when.isValid() ? QLocale(QLocale::French, QLocale::France).toString(when, kFrenchDate) : QString();
}

void KeepPointDecimals()
{
    std::setlocale(LC_NUMERIC, "C");
}

std::string InstallQtFrench()
{
    static QTranslator* installed = nullptr;
    if (installed != nullptr) return {};
    // The file dialogs' columns are made French whatever becomes of the catalogue.
    static auto* dialogs = new FrenchFileDialogs(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(dialogs);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_fr"), folder)) {
        delete translator;
        return "cannot read Qt's French texts (qtbase_fr.qm in " + folder.toStdString() +
               "; package qt6-translations-l10n)";
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return {};
}

}  // namespace tvk::ui
