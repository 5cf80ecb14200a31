/*
 * Drives the import screen through a fixed sequence: load a file, map its columns, check, then
 * import. loadFile reads the sheet names and the first rows into the preview, keeps the first row
 * as header_, guesses the target from the file name and rebuilds the mapping. fillMapping gives
 * each field of the target a combo of the file's columns, preset from automaticMapping. checkRows
 * builds plan_ with planImport from options() and lists every row's outcome; importRows writes
 * that plan with applyImport. Changing the target, the update box or any mapping drops plan_ and
 * disables 导入, so an import never runs with a plan made for other settings.
 */
#include "screens/admin/dataimportscreen.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString kTitle = QStringLiteral("数据导入");
// Item 0 of every mapping combo, so a combo index minus one is the file column, and this entry
// gives -1.
const QString kNotImported = QStringLiteral("(不导入)");

// Read-only result tables that select whole rows and hide the row-number header.
QTableWidget* makeTable(QWidget* parent, const char* name)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    return t;
}

// The wait cursor while a long file is read or written, restored however the work ends.
struct BusyCursor {
    // Qt override cursors stack, so each instance pushes one cursor and pops exactly that one.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The label's buddy is the field it names.
QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}
}  // namespace

DataImportScreen::DataImportScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmimport");
    setWindowTitle(kTitle);
    setScreenBackground(this);
    resize(900, 680);

    txtfile = new QLineEdit(this);
    txtfile->setObjectName("txtfile");
    cmdbrowse = new QPushButton(QStringLiteral("浏览..."), this);
    cmdbrowse->setObjectName("cmdbrowse");
    combotable = new QComboBox(this);
    combotable->setObjectName("combotable");
    combotable->addItems({QStringLiteral("户型"), QStringLiteral("楼盘"), QStringLiteral("客户资料")});
    combosheet = new QComboBox(this);
    combosheet->setObjectName("combosheet");
    chkupdate = new QCheckBox(QStringLiteral("更新已有记录"), this);
    chkupdate->setObjectName("chkupdate");
    gridpreview = makeTable(this, "gridpreview");
    gridmapping = makeTable(this, "gridmapping");
    gridresult = makeTable(this, "gridresult");
    lblsummary = new QLabel(this);
    lblsummary->setObjectName("lblsummary");
    cmdcheck = new QPushButton(QStringLiteral("检查"), this);
    cmdcheck->setObjectName("cmdcheck");
    cmdimport = new QPushButton(QStringLiteral("导入"), this);
    cmdimport->setObjectName("cmdimport");
    cmdimport->setEnabled(false);   // only after a check
    cmdreport = new QPushButton(QStringLiteral("保存报告..."), this);
    cmdreport->setObjectName("cmdreport");
    // The report needs a plan, so it stays off until a check has produced one.
    cmdreport->setEnabled(false);
    cmdexit = new QPushButton(QStringLiteral("退出"), this);
    cmdexit->setObjectName("cmdexit");

    auto* top = new QGridLayout;
    top->addWidget(caption(this, QStringLiteral("文件："), txtfile), 0, 0);
    top->addWidget(txtfile, 0, 1, 1, 3);
    top->addWidget(cmdbrowse, 0, 4);
    top->addWidget(caption(this, QStringLiteral("导入到："), combotable), 1, 0);
    top->addWidget(combotable, 1, 1);
    top->addWidget(caption(this, QStringLiteral("工作表："), combosheet), 1, 2);
    top->addWidget(combosheet, 1, 3);
    top->addWidget(chkupdate, 1, 4);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    auto* middle = new QHBoxLayout;
    auto* previewBox = new QVBoxLayout;
    previewBox->addWidget(caption(this, QStringLiteral("文件的前几行："), gridpreview));
    previewBox->addWidget(gridpreview);
    auto* mappingBox = new QVBoxLayout;
    mappingBox->addWidget(caption(this, QStringLiteral("列对应："), gridmapping));
    mappingBox->addWidget(gridmapping);
    middle->addLayout(previewBox, 3);
    middle->addLayout(mappingBox, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblsummary, 1);
    for (QPushButton* b : {cmdcheck, cmdimport, cmdreport, cmdexit}) buttons->addWidget(b);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(middle, 2);
    all->addWidget(caption(this, QStringLiteral("检查结果："), gridresult));
    all->addWidget(gridresult, 3);
    all->addLayout(buttons);

    // A chosen file is loaded at once; Cancel keeps the current file and preview.
    connect(cmdbrowse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择要导入的文件"), txtfile->text(),
                                                          QStringLiteral("表格文件 (*.xlsx *.csv)"));
        if (file.isEmpty()) return;
        txtfile->setText(file);
        loadFile();
    });
    connect(txtfile, &QLineEdit::returnPressed, this, &DataImportScreen::loadFile);
    // A new target has other fields, so the mapping is rebuilt from the current header and the old
    // plan is dropped.
    connect(combotable, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        fillMapping();
        plan_.reset();
        cmdimport->setEnabled(false);
    });
    // activated fires only on a user's choice, so the clear and addItems inside loadFile do not
    // start another load.
    connect(combosheet, qOverload<int>(&QComboBox::activated), this, [this] { loadFile(); });
    // Updating existing records changes the outcomes, so the plan must be made again.
    connect(chkupdate, &QCheckBox::toggled, this, [this] {
        plan_.reset();
        cmdimport->setEnabled(false);
    });
    connect(cmdcheck, &QPushButton::clicked, this, &DataImportScreen::checkRows);
    connect(cmdimport, &QPushButton::clicked, this, &DataImportScreen::importRows);
    connect(cmdreport, &QPushButton::clicked, this, [this] {
        // The proposed report is 导入报告- followed by today's date as yyyyMMdd and .xlsx, placed in
        // the imported file's folder.
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("保存导入报告"),
            QFileInfo(txtfile->text()).absolutePath() + "/导入报告-" + QDate::currentDate().toString("yyyyMMdd") + ".xlsx",
            QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"));
        if (file.isEmpty()) return;
        try {
            // A write error is shown and the plan is kept, so the user can choose another file.
            saveImportReport(*plan_, file);
        } catch (const std::exception& e) {
            msgBox(describe(e), vbExclamation, kTitle);
        }
    });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    // header_ is still empty here, so each field's combo lists only (不导入).
    fillMapping();
}

ImportTarget DataImportScreen::target() const
{
    // The array follows the item order given to combotable; qMax turns index -1 of an empty combo
    // into 0, the unit types.
    return std::array{ImportTarget::UnitTypes, ImportTarget::Units, ImportTarget::Customers}[qMax(0, combotable->currentIndex())];
}

void DataImportScreen::loadFile()
{
    // Any load drops the plan and disables both 导入 and 保存报告 until the next check.
    plan_.reset();
    cmdimport->setEnabled(false);
    cmdreport->setEnabled(false);
    try {
        const QString path = txtfile->text().trimmed();
        const QString sheet = combosheet->currentText();
        const QStringList sheets = sheetNames(path);
        combosheet->setEnabled(!sheets.isEmpty());
        // The list is rebuilt only when the sheet count changed or the chosen sheet is gone, so
        // reloading the same workbook keeps the user's sheet; after a rebuild the first sheet is
        // current.
        if (combosheet->count() != sheets.size() || !sheets.contains(sheet)) {
            combosheet->clear();
            combosheet->addItems(sheets);
        }
        // The rows come from the sheet chosen after the rebuild, 8 being the preview limit passed
        // to previewRows.
        const QVector<QStringList> rows = previewRows(path, combosheet->currentText(), 8);
        // The first row is the header; a file with no rows gives an empty header.
        header_ = rows.value(0);
        int cols = 0;
        // Rows can be ragged, so the preview is as wide as the widest row.
        for (const auto& r : rows) cols = qMax(cols, int(r.size()));
        gridpreview->clear();
        gridpreview->setColumnCount(cols);
        gridpreview->setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) gridpreview->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        // The header is what the automatic mapping reads: the file's first line names the columns.
        const auto guess = QFileInfo(path).completeBaseName();
        // The target is guessed from the file's base name: 新楼盘资料.xlsx contains 楼盘 and selects
        // Units. When several names match, the last match wins. A change of index also fires the
        // handler that rebuilds the mapping.
        for (int i = 0; i < combotable->count(); ++i)
            if (guess.contains(combotable->itemText(i))) combotable->setCurrentIndex(i);
        // Still needed when the guessed target is unchanged, since no signal fires then and the
        // mapping would keep the old header.
        fillMapping();
    } catch (const SheetFileError& e) {
        // A SheetFileError carries its own reason text and is shown as it is; other errors go
        // through describe.
        msgBox(e.reason, vbExclamation, kTitle);
    } catch (const std::exception& e) {
        msgBox(describe(e), vbExclamation, kTitle);
    }
}

void DataImportScreen::fillMapping()
{
    const ImportTargetDef& def = importTargetDef(target());
    // automaticMapping gives, per field, a file column; value(f, -1) treats a missing entry as not
    // imported.
    const QVector<int> automatic = automaticMapping(target(), header_);
    gridmapping->clear();
    gridmapping->setColumnCount(2);
    gridmapping->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("文件中的列")});
    gridmapping->setRowCount(def.fields.size());
    for (int f = 0; f < def.fields.size(); ++f) {
        const ImportField& field = def.fields[f];
        gridmapping->setItem(f, 0, new QTableWidgetItem(field.caption + (field.required ? " *" : "")));
        auto* choice = new QComboBox(gridmapping);
        choice->setObjectName("mapping" + field.column);
        choice->addItem(kNotImported);
        for (int c = 0; c < header_.size(); ++c)
            choice->addItem(header_[c].isEmpty() ? QString("第%1列").arg(c + 1) : header_[c]);
        // Plus one for the (不导入) item: a file column index of 2 selects item 3, and -1 selects
        // (不导入).
        choice->setCurrentIndex(automatic.value(f, -1) + 1);
        // Changing any field's column makes the plan stale.
        connect(choice, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            plan_.reset();
            cmdimport->setEnabled(false);
        });
        // The table takes ownership of the combo, which is destroyed when gridmapping is cleared
        // or rebuilt.
        gridmapping->setCellWidget(f, 1, choice);
    }
    gridmapping->horizontalHeader()->setStretchLastSection(true);
}

ImportOptions DataImportScreen::options() const
{
    ImportOptions o;
    o.target = target();
    o.path = txtfile->text().trimmed();
    o.sheet = combosheet->currentText();
    o.updateExisting = chkupdate->isChecked();
    for (int f = 0; f < gridmapping->rowCount(); ++f) {
        auto* choice = qobject_cast<QComboBox*>(gridmapping->cellWidget(f, 1));
        // One entry per field, in the target's field order: combo index 0 becomes -1, index k the
        // file column k-1, and a missing widget -1.
        o.mapping << (choice ? choice->currentIndex() - 1 : -1);
    }
    return o;
}

void DataImportScreen::checkRows()
{
    // A blank path is rejected before any file is opened.
    if (txtfile->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("请选择要导入的文件！"), vbExclamation, kTitle);
        return;
    }
    try {
        // The cursor is restored when the try block ends, also during exception unwinding, so it
        // is normal again before any message box.
        BusyCursor busy;
        plan_ = planImport(CurrentDb(), options());
    } catch (const SheetFileError& e) {
        msgBox(e.reason, vbExclamation, kTitle);
        return;
    } catch (const std::exception& e) {
        msgBox(describe(e), vbExclamation, kTitle);
        return;
    }
    const ImportPlan& p = *plan_;
    gridresult->clear();
    QStringList head{QStringLiteral("行号"), QStringLiteral("结果"), QStringLiteral("原因")};
    // Result columns are the row number, outcome and reason, followed by the file's own header.
    head += p.header;
    gridresult->setColumnCount(head.size());
    gridresult->setHorizontalHeaderLabels(head);
    gridresult->setRowCount(p.rows.size());
    for (int r = 0; r < p.rows.size(); ++r) {
        const ImportRow& row = p.rows[r];
        QString why = row.reason;
        // For an update, the reason column lists the changed fields joined by full-width
        // semicolons instead of row.reason.
        if (row.outcome == ImportRow::Outcome::Update) why = row.changes.join("；");
        QStringList cells{QString::number(row.rowNumber), outcomeText(row.outcome), why};
        cells += rowCells(p, row);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Refused rows are drawn in red in every cell.
            if (row.outcome == ImportRow::Outcome::Refused) item->setForeground(QColor(192, 0, 0));
            gridresult->setItem(r, c, item);
        }
    }
    gridresult->resizeColumnsToContents();
    lblsummary->setText(importSummary(p));
    // 导入 is enabled only when at least one row would be added or updated; the report is allowed
    // even when every row was refused.
    const int toWrite = p.count(ImportRow::Outcome::Add) + p.count(ImportRow::Outcome::Update);
    cmdimport->setEnabled(toWrite > 0);
    cmdreport->setEnabled(true);
}

void DataImportScreen::importRows()
{
    if (!plan_) return;
    try {
        // The lambda bounds the busy cursor to applyImport, so it is gone before the message box.
        const ImportResult r = [this] {
            BusyCursor busy;
            return applyImport(CurrentDb(), *plan_);
        }();
        // Disabled after a successful import, so the same plan cannot be written twice; the plan
        // stays for the report. After a failure the button stays enabled for another try.
        cmdimport->setEnabled(false);
        // The refused count comes from the plan, since applyImport writes only the accepted rows.
        msgBox(QString("导入完成：新增 %1 行，更新 %2 行，拒绝 %3 行。")
                   .arg(r.added)
                   .arg(r.updated)
                   .arg(plan_->count(ImportRow::Outcome::Refused)),
               vbInformation, kTitle);
    } catch (const std::exception& e) {
        msgBox(QStringLiteral("导入失败，没有写入任何数据：") + describe(e), vbCritical, kTitle);
    }
}

// Goes through the button, and QAbstractButton::click does nothing while the button is disabled,
// so this shares the button's file dialog and its enabled rule.
void DataImportScreen::saveReport() { cmdreport->click(); }

}  // namespace qv
