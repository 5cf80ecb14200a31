#pragma once
// The list actions every grid of the program offers in its context menu (right click or the Menu
// key): "导出到Excel...", "导出为CSV...", "复制" (Ctrl+C) and "打印...". What leaves the screen is
// what the grid shows: its rows in their order, its visible columns in their order, with each
// column's kind (amount, date, identifier...) kept for the spreadsheet.
#include "services/export/export.h"
#include <QDate>
#include <QObject>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPagedPaintDevice;
class QPrinter;
class QAbstractItemView;
class QMenu;

namespace qv {

// The dialogs around an export and a printout; the program shows Qt's, tests install their own.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual bool update(qint64 done, qint64 total) = 0;   // false: the user pressed 取消
};

class ExportUi {
public:
    virtual ~ExportUi() = default;
    // nullopt when the user cancels.
    virtual std::optional<QString> saveFileName(const QString& title, const QString& suggested,
                                                const QString& filter) = 0;
    virtual std::unique_ptr<ExportProgress> progress(const QString& label, qint64 total) = 0;
    // Shows a print preview; `paint` draws every page onto the printer it is given.
    virtual void printPreview(const QString& title, bool landscape,
                              const std::function<void(QPrinter&)>& paint) = 0;
};
ExportUi& exportUi();
void setExportUi(ExportUi* ui);   // nullptr restores Qt's dialogs; not owned

// Lists longer than this show a progress dialog with 取消.
constexpr qint64 kExportProgressRows = 10000;

// A list on paper: caption, criteria and date on every page, the column headers repeated, the
// page number and count at the foot. Columns wider than the page are narrowed to fit.
struct ListPrintout {
    QString caption;
    QString criteria;                 // empty: no criteria line
    QDate date;
    QVector<QString> headers;
    QVector<int> widthsPx;            // the grid's column widths on screen
    const ExportRows* rows = nullptr;
};
bool printoutWantsLandscape(const ListPrintout& p);   // wider than a portrait A4 page
void paintList(QPagedPaintDevice& device, const ListPrintout& p);

class GridListActions : public QObject {
    Q_OBJECT
public:
    explicit GridListActions(QAbstractItemView* view);

    QAction* exportExcel = nullptr;   // objectName mnuExportExcel
    QAction* exportCsv = nullptr;     // mnuExportCsv
    QAction* copy = nullptr;          // mnuCopy
    QAction* print = nullptr;         // mnuPrint
    QList<QAction*> actions() const { return {exportExcel, exportCsv, copy, print}; }

    // Per model column; a column without one is text. Set by the grid that owns the view.
    std::function<QVector<ExportKind>()> kinds;
    // The criteria the list was made with, for the printout (empty: none).
    std::function<QString()> criteria;

    QString caption() const;                       // the window's title without the edition label
    QVector<int> shownColumns() const;             // model columns in screen order, hidden ones left out
    QVector<ExportColumn> exportColumns() const;
    QString selectionText() const;                 // tab-separated, as spreadsheets paste it
    QString suggestedFileName(ExportFormat format) const;   // "合同查询-20261212.xlsx" in the last folder

    // Writes what the grid shows to `path` (throws ExportError); the menu's export and the command
    // line both come here.
    ExportOutcome writeTo(const QString& path, ExportFormat format,
                          std::function<bool(qint64 done, qint64 total)> progress = {}) const;
    qint64 rowCount() const;

public slots:
    void exportList(ExportFormat format);
    void copySelection();
    void printList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int columnWidth(int c) const;
    QAbstractItemView* view_;
};

// For a list view with no context menu of its own: the four actions as its menu (right click and
// the Menu key) and Ctrl+C. Returns the actions, owned by the view.
GridListActions* attachListMenu(QAbstractItemView* view);

}  // namespace qv
