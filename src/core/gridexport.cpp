/*
 * Puts every list grid's view behind a context menu that exports, copies and prints what the grid
 * shows. attachListMenu builds a GridListActions for a view; its actions call exportList,
 * copySelection or printList. Exporting asks exportUi() for a file name, wraps the model in
 * ViewRows over shownColumns(), and hands an ExportRequest to writeExport through writeTo.
 * Printing fills a ListPrintout that paintList draws each time the preview asks for pages. Two
 * pieces of state are shared: currentUi, swapped by setExportUi, and the "ExportFolder" setting,
 * which lastFolder reads and which a written export updates.
 */
#include "core/gridexport.h"
#include "core/appservices.h"
#include "core/db/dberror.h"
#include "core/flexgrid.h"
#include "core/prompt.h"
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeView>
#include <QMenu>
#include <algorithm>
#include <set>

namespace qv {

namespace {

// A modal progress dialog that counts in thousandths of the total given at construction; update
// ignores its own total argument and reports false once 取消 has been pressed.
class QtExportProgress : public ExportProgress {
public:
    QtExportProgress(const QString& label, qint64 total)
        : dialog_(label, QStringLiteral("取消"), 0, 1000, QApplication::activeWindow())
    {
        // The total is clamped to at least 1 so that update never divides by zero on an empty
        // list.
        total_ = qMax<qint64>(1, total);
        dialog_.setWindowTitle(AppTitle());
        dialog_.setWindowModality(Qt::WindowModal);
        // With a minimum duration of 0 the dialog appears at once instead of after Qt's default
        // delay.
        dialog_.setMinimumDuration(0);
        dialog_.setValue(0);
    }
    bool update(qint64 done, qint64) override
    {
        // The product is formed in qint64 before it is narrowed to int; for example, 5,000 done of
        // 25,000 gives 200.
        dialog_.setValue(int(done * 1000 / total_));
        // The export runs on the GUI thread, so events are pumped here to repaint the dialog and
        // let the cancel button be clicked.
        QApplication::processEvents();
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
    qint64 total_;
};

class QtExportUi : public ExportUi {
public:
    std::optional<QString> saveFileName(const QString& title, const QString& suggested, const QString& filter) override
    {
        const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
        // Qt's save dialog returns an empty path when it is dismissed, which maps to nullopt
        // (cancel).
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    std::unique_ptr<ExportProgress> progress(const QString& label, qint64 total) override
    {
        return std::make_unique<QtExportProgress>(label, total);
    }
    void printPreview(const QString& title, bool landscape, const std::function<void(QPrinter&)>& paint) override
    {
        // An A4 page with 10 mm margins; paintList and printoutWantsLandscape assume this page
        // size.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        printer.setDocName(title);
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(title);
        // paint is captured by reference; that holds because exec blocks until the dialog closes.
        // The lambda runs again each time the preview re-requests its pages.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* p) { paint(*p); });
        dialog.exec();
    }
};

// The Qt implementation used whenever no other ExportUi is installed.
QtExportUi qtExportUi;
ExportUi* currentUi = nullptr;

// The cells of a view's model in model row order, for the chosen columns.
class ViewRows : public ExportRows {
public:
    // grid_ stays null unless the model is a FlexGridModel; columns_ maps each export column index
    // to a model column.
    ViewRows(const QAbstractItemModel* model, QVector<int> columns)
        : model_(model), grid_(qobject_cast<const FlexGridModel*>(model)), columns_(std::move(columns)) {}
    qint64 rowCount() const override { return model_->rowCount(); }
    QString cell(qint64 row, int column) const override
    {
        // The flexible grid's texts directly: no variant per cell on a 200,000-row list.
        if (grid_) return grid_->text(int(row) + 1, columns_[column]);
        // For any other model, each cell goes through data() with DisplayRole; the 64-bit row is
        // narrowed to int for the model index.
        return model_->data(model_->index(int(row), columns_[column]), Qt::DisplayRole).toString();
    }

private:
    const QAbstractItemModel* model_;
    const FlexGridModel* grid_;
    QVector<int> columns_;
};

// A cell for pasting: a text holding a tab, a line break or a quote is quoted, as spreadsheets copy it.
QString pasteCell(const QString& t)
{
    // Plain texts pass through unchanged; otherwise quotes are doubled and the whole text is
    // quoted, so a"b becomes "a""b".
    if (!t.contains('\t') && !t.contains('\n') && !t.contains('\r') && !t.contains('"')) return t;
    QString q = t;
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

// The stored folder is used only if it still exists as a directory; otherwise the documents
// folder, and finally the home directory.
QString lastFolder()
{
    const QString stored = ReadIni(QStringLiteral("ExportFolder"));
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) return stored;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

}  // namespace

// A null currentUi selects the Qt dialogs, so setExportUi(nullptr) restores them.
ExportUi& exportUi() { return currentUi ? *currentUi : qtExportUi; }
void setExportUi(ExportUi* ui) { currentUi = ui; }

// ---- printout ----

bool printoutWantsLandscape(const ListPrintout& p)
{
    // For example, widths that total 800 px come to 800 / 96 × 25.4 ≈ 211.7 mm, more than 190 mm,
    // so the page turns landscape.
    int total = 0;
    for (int w : p.widthsPx) total += w;
    // A4 portrait less 10 mm margins is 190 mm; the screen grid is laid out at 96 pixels an inch.
    return total / 96.0 * 25.4 > 190.0;
}

void paintList(QPagedPaintDevice& device, const ListPrintout& p)
{
    QPainter painter(&device);
    const double dpi = device.logicalDpiY();
    const int pageW = device.width();
    const int pageH = device.height();
    // pt converts typographic points to device pixels; at 1200 dpi, 4 points come to 66 pixels.
    const auto pt = [dpi](double points) { return int(points * dpi / 72.0); };

    // Columns: the screen widths at the device's resolution, narrowed together when too wide.
    const int ncols = int(p.headers.size());
    QVector<double> widths(ncols);
    double sum = 0;
    for (int c = 0; c < ncols; ++c) {
        // Each width is at least 8 px, and 80 px where widthsPx is shorter than headers, scaled
        // from 96 dpi to the device's. At 600 dpi, 120 px becomes 750.
        widths[c] = qMax(8, p.widthsPx.value(c, 80)) * dpi / 96.0;
        sum += widths[c];
    }
    // One factor scales every column, which keeps their proportions. A 12,000-pixel total on a
    // 9,000-pixel page gives 0.75 and a 6.75-point body font.
    const double narrowed = sum > pageW ? pageW / sum : 1.0;
    for (double& w : widths) w *= narrowed;
    // Narrowed columns get a smaller text too (down to 6 points), so fewer cells are cut short.
    QFont body(QStringLiteral("WenQuanYi Micro Hei"));
    body.setPointSizeF(qMax(6.0, 9.0 * narrowed));
    QFont bold = body;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(14);

    painter.setFont(body);
    // Row and title heights come from the fonts actually set on the painter, each plus 4 points of
    // padding.
    const int rowH = painter.fontMetrics().height() + pt(4);
    painter.setFont(title);
    const int titleH = painter.fontMetrics().height() + pt(4);
    const int infoH = rowH;
    const int footH = rowH + pt(4);
    // top is where the header row starts, below the title and the criteria/date line.
    const int top = titleH + infoH + pt(4);
    const qint64 total = p.rows ? p.rows->rowCount() : 0;
    // The rows that fit between the header row and the footer, at least 1 however small the page.
    const qint64 perPage = qMax<qint64>(1, (pageH - top - rowH - footH) / rowH);
    // Rounded up, with at least one page so that an empty list still prints its headers. For
    // example, 95 rows at 40 per page make 3 pages.
    const qint64 pages = qMax<qint64>(1, (total + perPage - 1) / perPage);
    const QString printed = QStringLiteral("打印日期：%1/%2/%3").arg(p.date.year()).arg(p.date.month()).arg(p.date.day());

    // Draws one row: the header gets a grey band across the narrowed width, each cell is elided to
    // its width less 4 points, and a rule is drawn under the row.
    auto drawRow = [&](int y, auto&& textOf, bool header) {
        double x = 0;
        if (header) painter.fillRect(QRectF(0, y, sum * narrowed, rowH), QColor(230, 230, 230));
        for (int c = 0; c < ncols; ++c) {
            const QRectF cell(x, y, widths[c], rowH);
            const QString t = painter.fontMetrics().elidedText(textOf(c), Qt::ElideRight, int(widths[c]) - pt(4));
            painter.drawText(cell.adjusted(pt(2), 0, -pt(2), 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t);
            x += widths[c];
        }
        painter.drawLine(QPointF(0, y + rowH), QPointF(x, y + rowH));
    };

    for (qint64 page = 0; page < pages; ++page) {
        // Only pages after the first need newPage; the painter opened on the first.
        if (page > 0) device.newPage();
        painter.setFont(title);
        painter.drawText(QRect(0, 0, pageW, titleH), Qt::AlignHCenter | Qt::AlignVCenter, p.caption);
        painter.setFont(body);
        if (!p.criteria.isEmpty())
            painter.drawText(QRect(0, titleH, pageW, infoH), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("查询条件：") + p.criteria);
        // The date shares the criteria line, right-aligned, and is drawn even when there are no
        // criteria.
        painter.drawText(QRect(0, titleH, pageW, infoH), Qt::AlignRight | Qt::AlignVCenter, printed);
        painter.setFont(bold);
        drawRow(top, [&](int c) { return p.headers[c]; }, true);
        painter.setFont(body);
        int y = top + rowH;
        // The slice of rows for this page, capped at the total on the last page.
        for (qint64 r = page * perPage; r < qMin(total, (page + 1) * perPage); ++r, y += rowH)
            drawRow(y, [&](int c) { return p.rows->cell(r, c); }, false);
        painter.drawText(QRect(0, pageH - footH, pageW, footH), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(pages));
    }
}

// ---- the grid's actions ----

namespace {
// Returns null for other views; callers then use model order and a 100-pixel width.
QHeaderView* headerOf(const QAbstractItemView* v)
{
    if (auto* t = qobject_cast<const QTableView*>(v)) return t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(v)) return t->header();
    return nullptr;
}
}  // namespace

// The actions and the menu are both children of the view, so they are deleted with it.
GridListActions* attachListMenu(QAbstractItemView* view)
{
    auto* actions = new GridListActions(view);
    auto* menu = new QMenu(view);
    menu->setObjectName("mnuGridList");
    menu->addActions(actions->actions());
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [view, menu](const QPoint& pos) {
        // The Menu key asks at the widget's corner; a click at the clicked point of the viewport.
        const QModelIndex at = view->indexAt(pos);
        // A right click on an unselected cell makes it current, so that copying acts on the cell
        // under the mouse; a click inside the selection keeps the selection.
        if (at.isValid() && !view->selectionModel()->isSelected(at)) view->setCurrentIndex(at);
        menu->popup(view->viewport()->mapToGlobal(pos));
    });
    return actions;
}

GridListActions::GridListActions(QAbstractItemView* view) : QObject(view), view_(view)
{
    // Each action is parented to this object and named, so that it can be found by objectName.
    auto make = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    exportExcel = make("mnuExportExcel", QStringLiteral("导出到Excel..."));
    exportCsv = make("mnuExportCsv", QStringLiteral("导出为CSV..."));
    copy = make("mnuCopy", QStringLiteral("复制"));
    print = make("mnuPrint", QStringLiteral("打印..."));
    // Shown in the menu; the key itself is caught on the view (see eventFilter), where the view's
    // own copy of one cell would otherwise take it.
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut keeps the shortcut from firing for other widgets of the window.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(exportExcel, &QAction::triggered, this, [this] { exportList(ExportFormat::Xlsx); });
    connect(exportCsv, &QAction::triggered, this, [this] { exportList(ExportFormat::Csv); });
    connect(copy, &QAction::triggered, this, &GridListActions::copySelection);
    connect(print, &QAction::triggered, this, &GridListActions::printList);
    view_->installEventFilter(this);
}

bool GridListActions::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is accepted so that the key comes as a KeyPress instead of triggering a
    // shortcut. Copying happens only on the KeyPress, so it runs once.
    if (watched == view_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) copySelection();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Strips a trailing "-" plus the edition label, so "Title-Ed" becomes "Title" when the label is
// "Ed"; an empty result falls back to the application title.
QString GridListActions::caption() const
{
    QString t = view_->window()->windowTitle();
    const QString edition = "-" + EditionLabel();
    if (t.endsWith(edition)) t.chop(edition.size());
    t = t.trimmed();
    return t.isEmpty() ? AppTitle() : t;
}

// Walks the header's visual positions and maps each one to its logical column, skipping hidden and
// zero-width sections. Without a header, the columns come in model order.
QVector<int> GridListActions::shownColumns() const
{
    QVector<int> cols;
    const QHeaderView* h = headerOf(view_);
    const int n = view_->model() ? view_->model()->columnCount() : 0;
    for (int visual = 0; visual < n; ++visual) {
        const int logical = h ? h->logicalIndex(visual) : visual;
        if (logical < 0 || (h && (h->isSectionHidden(logical) || h->sectionSize(logical) == 0))) continue;
        cols << logical;
    }
    return cols;
}

int GridListActions::columnWidth(int c) const
{
    const QHeaderView* h = headerOf(view_);
    return h ? h->sectionSize(c) : 100;
}

QVector<ExportColumn> GridListActions::exportColumns() const
{
    // kinds is optional; columns beyond its vector, or all of them when it is unset, export as
    // text.
    const QVector<ExportKind> k = kinds ? kinds() : QVector<ExportKind>{};
    const QFontMetrics fm(view_->font());
    // charW is the width of a '0', at least 1. For example, a 130-pixel column with a 7-pixel '0'
    // is about 18.6 characters wide.
    const double charW = qMax(1, fm.horizontalAdvance(QLatin1Char('0')));
    QVector<ExportColumn> out;
    for (int c : shownColumns()) {
        ExportColumn col;
        col.header = view_->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        col.kind = k.value(c, ExportKind::Text);
        col.widthChars = columnWidth(c) / charW;
        out << col;
    }
    return out;
}

// Copies the rectangle spanned by the selected rows (ascending) and the selected columns (in
// screen order). Cells inside that rectangle that are not selected stay empty, and each line ends
// in CRLF. With no selection, the current cell alone is copied.
QString GridListActions::selectionText() const
{
    const QAbstractItemModel* m = view_->model();
    if (!m) return {};
    QModelIndexList picked = view_->selectionModel() ? view_->selectionModel()->selectedIndexes() : QModelIndexList{};
    if (picked.isEmpty() && view_->currentIndex().isValid()) picked << view_->currentIndex();
    if (picked.isEmpty()) return {};
    std::set<int> rows;
    QSet<int> cols;
    QSet<QPair<int, int>> cells;
    for (const QModelIndex& i : picked) {
        rows.insert(i.row());
        cols.insert(i.column());
        cells.insert({i.row(), i.column()});
    }
    QVector<int> order;
    for (int c : shownColumns())
        if (cols.contains(c)) order << c;
    QString out;
    for (int r : rows) {
        QStringList line;
        for (int c : order)
            line << (cells.contains({r, c}) ? pasteCell(m->data(m->index(r, c), Qt::DisplayRole).toString()) : QString());
        out += line.join('\t') + QStringLiteral("\r\n");
    }
    return out;
}

QString GridListActions::suggestedFileName(ExportFormat format) const
{
    QString name = caption();
    // Replaces the characters that Windows file names reject; the expression is compiled once.
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|])"));
    name.replace(unsafe, QStringLiteral("_"));
    // The date comes from the prompt service, so a scripted test fixes it.
    name += "-" + prompt().today().toString(QStringLiteral("yyyyMMdd")) + "." + exportSuffix(format);
    return QDir(lastFolder()).filePath(name);
}

qint64 GridListActions::rowCount() const { return view_->model() ? view_->model()->rowCount() : 0; }

ExportOutcome GridListActions::writeTo(const QString& path, ExportFormat format,
                                       std::function<bool(qint64, qint64)> progress) const
{
    // request.rows points at this stack object; that holds only because writeExport finishes
    // before writeTo returns.
    const ViewRows rows(view_->model(), shownColumns());
    ExportRequest request;
    request.path = path;
    request.format = format;
    request.sheetName = caption();
    request.columns = exportColumns();
    request.rows = &rows;
    request.progress = std::move(progress);
    return writeExport(request);
}

void GridListActions::copySelection()
{
    const QString text = selectionText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void GridListActions::exportList(ExportFormat format)
{
    if (!view_->model()) return;
    const bool xlsx = format == ExportFormat::Xlsx;
    const auto chosen = exportUi().saveFileName(xlsx ? QStringLiteral("导出到Excel") : QStringLiteral("导出为CSV"),
                                                suggestedFileName(format),
                                                xlsx ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"));
    // A cancelled dialog or a blank name ends the export silently.
    if (!chosen || chosen->trimmed().isEmpty()) return;
    QString path = *chosen;
    // A name whose suffix differs from the format's, compared without case, gets the format's
    // suffix appended.
    if (QFileInfo(path).suffix().compare(exportSuffix(format), Qt::CaseInsensitive) != 0)
        path += "." + exportSuffix(format);

    std::unique_ptr<ExportProgress> progress;
    std::function<bool(qint64, qint64)> report;
    const qint64 n = rowCount();
    // Short lists get no dialog and an empty report callback.
    if (n > kExportProgressRows) {
        progress = exportUi().progress(
            QStringLiteral("正在导出 %1 行到“%2”……").arg(n).arg(QDir::toNativeSeparators(path)), n);
        // progress is captured by reference and outlives the writeTo call below.
        report = [&progress](qint64 done, qint64 total) { return progress->update(done, total); };
    }
    try {
        // The folder is remembered only when the outcome is Written.
        if (writeTo(path, format, report) == ExportOutcome::Written)
            WriteIni(QStringLiteral("ExportFolder"), QFileInfo(path).absolutePath());
    } catch (const ExportError& e) {
        // The progress dialog is closed before the message box so that the two modal windows do
        // not overlap.
        progress.reset();
        msgBoxDefaultTitle(e.message(), vbExclamation);
    } catch (const std::exception& e) {
        progress.reset();
        msgBoxDefaultTitle(QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), describe(e)),
                           vbExclamation);
    }
}

void GridListActions::printList()
{
    if (!view_->model()) return;
    const QVector<int> cols = shownColumns();
    const ViewRows rows(view_->model(), cols);
    ListPrintout p;
    p.caption = caption();
    p.criteria = criteria ? criteria() : QString();
    p.date = prompt().today();
    for (int c : cols) {
        p.headers << view_->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        p.widthsPx << columnWidth(c);
    }
    p.rows = &rows;
    // p and rows live on this stack frame, and printPreview returns only after the preview is
    // closed, so the captured reference stays valid for every repaint.
    exportUi().printPreview(p.caption, printoutWantsLandscape(p), [&p](QPrinter& printer) { paintList(printer, p); });
}

}  // namespace qv
