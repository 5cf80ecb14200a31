/*
 * A sales board window. A grid shows one building's units by floor and by entrance and room,
 * coloured by state; a table gives per-state counts, areas and prices for that building and for
 * the whole development; and a panel gives the selected unit's details and its payment plan. The
 * board reads through a connection of its own. Its BoardWatcher emits changed with a building
 * name, or with an empty one when the building is not known, and refreshChanged then reads again
 * only what changed. Four pieces of state connect the methods: units_ holds the shown building's
 * units, layout_ places indexes into units_ on the grid, totals_ holds totals keyed by building,
 * and selected_ holds the chosen unit number, which survives every grid refill. Hold and release
 * go through CurrentDb() and then refresh the unit's building at once; print and save both draw
 * the same A4 page image.
 */
#include "screens/property/salesboard.h"
#include "core/access.h"
#include "core/appservices.h"
#include "core/db/dberror.h"
#include "core/prompt.h"
#include "core/db/session.h"
#include "services/holds.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kErrTitle = QStringLiteral("出错啦！");
const QString kCaption = QStringLiteral("销控表");
// Lets a cell be traced back to its unit number, which is how selected_ is set from the grid.
constexpr int kUnitRole = Qt::UserRole + 1;   // a cell's unit number

QString areaText(double v) { return QString::number(v, 'f', 2); }
// An amount to the fen, rounded half to even from its exact ten-thousandths.
QString moneyText(Currency c)
{
    // Works on the absolute value and adds the sign at the end. units 123450 gives fen 1234 with
    // 50 left over; 1234 is even, so the text is "12.34". units 123550 gives fen 1235, which is
    // odd, so it rounds up to "12.36". units -49 rounds to 0 fen, so no minus sign is written.
    const qint64 u = c.units < 0 ? -c.units : c.units;
    qint64 fen = u / 100;
    const qint64 rest = u % 100;
    if (rest > 50 || (rest == 50 && (fen & 1))) ++fen;
    return QString("%1%2.%3").arg(c.units < 0 && fen ? "-" : "").arg(fen / 100).arg(fen % 100, 2, 10, QChar('0'));
}

QString cellText(const BoardUnit& u)
{
    // Four lines: room, type, the area or a no-type marker when the area is missing, and the price
    // or an empty line.
    QStringList lines{u.room(), u.typeId};
    lines << (u.area ? singleText(*u.area) + "㎡" : QStringLiteral("无户型"));
    lines << (u.total ? u.total->toString() : QString());
    return lines.join('\n');
}

QStringList totalsHeaders()
{
    return {"本楼套数", "本楼面积(㎡)", "本楼总价(元)", "全盘套数", "全盘面积(㎡)", "全盘总价(元)"};
}

QStringList totalsRow(const StateTotals& b, const StateTotals& d)
{
    // The order matches totalsHeaders: building count, area and price, then development count,
    // area and price.
    return {QString::number(b.count), areaText(b.area), moneyText(b.price),
            QString::number(d.count), areaText(d.area), moneyText(d.price)};
}

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // No ItemIsEditable flag, so the cells can be selected but never edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

QColor SalesBoard::stateColour(UnitState s)
{
    switch (s) {
    case UnitState::ForSale: return QColor(198, 239, 206);   // green
    case UnitState::Held: return QColor(255, 230, 140);      // yellow
    case UnitState::Sold: return QColor(160, 196, 240);      // blue
    case UnitState::Overdue: return QColor(245, 140, 140);   // red
    case UnitState::PaidUp: return QColor(190, 190, 190);    // grey
    }
    // Reached only for a value outside the five states.
    return Qt::white;
}

SalesBoard::SalesBoard(QWidget* parent) : QWidget(parent)
{
    buildControls();
    // If anything here throws, one message is shown and db_ may stay null; the reload methods
    // check for that and return early.
    try {
        // A connection of the board's own: its change counter moves for every other connection's
        // commit, this workstation's contract screen included.
        db_ = std::make_unique<clsCurrentDb>(CurrentDb().settings());
        // The watcher is built on db_, so the destructor resets it before db_.
        watcher_ = std::make_unique<BoardWatcher>(*db_, 500);
        connect(watcher_.get(), &BoardWatcher::changed, this, &SalesBoard::refreshChanged);
        loadBuildings();
        reloadAll();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
    updateButtons();
}

SalesBoard::~SalesBoard()
{
    watcher_.reset();
    db_.reset();
}

void SalesBoard::buildControls()
{
    setObjectName("SalesBoard");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window);
    resize(1180, 780);

    cboBuilding = new QComboBox(this);
    cboBuilding->setObjectName("cboBuilding");
    cboBuilding->setMinimumWidth(80);
    dtAsOf = new QDateEdit(this);
    dtAsOf->setObjectName("dtAsOf");
    dtAsOf->setDisplayFormat("yyyy/M/d");
    dtAsOf->setCalendarPopup(true);
    // Set before dateChanged is connected, so this does not cause a reload.
    dtAsOf->setDate(prompt().today());

    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // No auto-default, so Enter pressed in the date or building box presses none of these
        // buttons.
        b->setAutoDefault(false);
        return b;
    };
    cmdhold = makeButton("cmdhold", "保留");
    cmdrelease = makeButton("cmdrelease", "取消保留");
    cmdprint = makeButton("cmdprint", "打印");
    cmdpng = makeButton("cmdpng", "保存图片");
    cmdexit = makeButton("cmdexit", "退出");

    auto* top = new QHBoxLayout;
    auto* l1 = new QLabel("楼号：", this);
    l1->setBuddy(cboBuilding);
    auto* l2 = new QLabel("截止日期：", this);
    l2->setBuddy(dtAsOf);
    top->addWidget(l1);
    top->addWidget(cboBuilding);
    top->addSpacing(16);
    top->addWidget(l2);
    top->addWidget(dtAsOf);
    top->addSpacing(16);
    // The legend: one swatch per state.
    for (int s = 0; s < kUnitStateCount; ++s) {
        auto* swatch = new QLabel(stateName(UnitState(s)), this);
        swatch->setObjectName(QString("legend%1").arg(s));
        swatch->setAlignment(Qt::AlignCenter);
        swatch->setMinimumWidth(56);
        swatch->setAutoFillBackground(true);
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, stateColour(UnitState(s)));
        p.setColor(QPalette::WindowText, Qt::black);
        swatch->setPalette(p);
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        top->addWidget(swatch);
    }
    top->addStretch(1);
    for (QPushButton* b : {cmdhold, cmdrelease, cmdprint, cmdpng, cmdexit}) top->addWidget(b);

    gridBoard = new QTableWidget(this);
    gridBoard->setObjectName("gridBoard");
    gridBoard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridBoard->setSelectionMode(QAbstractItemView::SingleSelection);
    gridBoard->setWordWrap(true);
    gridBoard->horizontalHeader()->setDefaultSectionSize(84);
    gridBoard->verticalHeader()->setDefaultSectionSize(74);
    gridBoard->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // One row per state plus a total row, six value columns.
    gridTotals = new QTableWidget(kUnitStateCount + 1, 6, this);
    gridTotals->setObjectName("gridTotals");
    gridTotals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTotals->setHorizontalHeaderLabels(totalsHeaders());
    QStringList rowNames;
    for (int s = 0; s < kUnitStateCount; ++s) rowNames << stateName(UnitState(s));
    rowNames << "合计";
    gridTotals->setVerticalHeaderLabels(rowNames);
    gridTotals->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridTotals->setMinimumHeight(236);   // the five states and 合计 without scrolling

    lblDetails = new QLabel(this);
    lblDetails->setObjectName("lblDetails");
    lblDetails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblDetails->setWordWrap(true);
    gridPlan = new QTableWidget(0, 4, this);
    gridPlan->setObjectName("gridPlan");
    gridPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPlan->setHorizontalHeaderLabels({"日期", "金额", "是否已付款", "逾期"});
    gridPlan->verticalHeader()->hide();

    lblIrregular = new QLabel("编号不规范的楼盘", this);
    lblIrregular->setObjectName("lblIrregular");
    lstIrregular = new QListWidget(this);
    lstIrregular->setObjectName("lstIrregular");
    lstIrregular->setMaximumHeight(70);
    lstIrregular->setFlow(QListView::LeftToRight);
    lstIrregular->setWrapping(true);

    auto* left = new QWidget(this);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(gridBoard, 1);
    leftBox->addWidget(lblIrregular);
    leftBox->addWidget(lstIrregular);
    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(gridTotals);
    rightBox->addWidget(lblDetails);
    rightBox->addWidget(gridPlan, 1);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(split, 1);

    // activated fires only on a choice made by the user, not when loadBuildings sets the index.
    connect(cboBuilding, &QComboBox::activated, this, [this] { showBuilding(); });
    // A new date makes every total and the shown building out of date, so everything is read
    // again.
    connect(dtAsOf, &QDateEdit::dateChanged, this, [this] {
        try {
            reloadAll();
        } catch (const std::exception& e) {
            msgBoxDefaultTitle(describe(e));
        }
    });
    connect(gridBoard, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        const QTableWidgetItem* item = gridBoard->item(row, col);
        // An empty cell carries no unit number, so moving onto it clears the selection.
        selected_ = item ? item->data(kUnitRole).toString() : QString();
        showDetails();
    });
    connect(lstIrregular, &QListWidget::currentTextChanged, this, [this](const QString& id) {
        // An empty id comes from clearing the list during a refill and must not drop the
        // selection.
        if (id.isEmpty()) return;
        selected_ = id;
        showDetails();
    });
    connect(gridBoard, &QTableWidget::cellDoubleClicked, this, [this] { cellDoubleClicked(); });
    connect(cmdhold, &QPushButton::clicked, this, &SalesBoard::holdClicked);
    connect(cmdrelease, &QPushButton::clicked, this, &SalesBoard::releaseClicked);
    connect(cmdprint, &QPushButton::clicked, this, &SalesBoard::printClicked);
    connect(cmdpng, &QPushButton::clicked, this, &SalesBoard::pngClicked);
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
}

QString SalesBoard::building() const { return cboBuilding->currentText(); }

void SalesBoard::loadBuildings()
{
    const QString keep = building();
    const QStringList list = boardBuildings(*db_);
    cboBuilding->clear();
    cboBuilding->addItems(list);
    const int at = cboBuilding->findText(keep);
    // Keeps the building shown before if it is still listed; otherwise shows the first one, or
    // none when the list is empty.
    cboBuilding->setCurrentIndex(at >= 0 ? at : (list.isEmpty() ? -1 : 0));
}

void SalesBoard::showBuilding()
{
    try {
        if (!db_) return;
        units_ = readBuilding(*db_, building(), dtAsOf->date());
        layout_ = layoutBuilding(units_);
        // A building's totals are read alone only when totals_ lacks them; after reloadAll they
        // are already there.
        if (!totals_.contains(building())) totals_.insert(readTotals(*db_, dtAsOf->date(), building()));
        fillGrid();
        fillTotals();
        showDetails();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void SalesBoard::reloadAll()
{
    if (!db_) return;
    // The whole development in one aggregate statement, then the chosen building.
    totals_ = readTotals(*db_, dtAsOf->date());
    showBuilding();
}

void SalesBoard::refreshChanged(const QString& changedBuilding)
{
    if (!db_) return;
    try {
        // A new unit may have brought a new building.
        if (changedBuilding.isEmpty() || cboBuilding->findText(changedBuilding) < 0) loadBuildings();
        if (changedBuilding.isEmpty()) {
            // Not known which building changed: the development's totals and the shown building.
            totals_ = readTotals(*db_, dtAsOf->date());
        } else {
            // Only this building's entry is replaced; the development totals are summed from
            // totals_ later.
            totals_.remove(changedBuilding);
            totals_.insert(readTotals(*db_, dtAsOf->date(), changedBuilding));
        }
        // The grid is rebuilt only when the change may concern the building on show; the totals
        // and details are refreshed every time.
        if (changedBuilding.isEmpty() || changedBuilding == building()) {
            units_ = readBuilding(*db_, building(), dtAsOf->date());
            layout_ = layoutBuilding(units_);
            fillGrid();
        }
        fillTotals();
        showDetails();
    } catch (const std::exception&) {
        // The next notice or tick tries again; a board left open all day must not pop up messages.
    }
}

void SalesBoard::fillGrid()
{
    // Blocking signals keeps clear() and setCurrentCell from firing currentCellChanged, which
    // would overwrite selected_. Callers run showDetails afterwards.
    QSignalBlocker block(gridBoard);
    gridBoard->clear();
    gridBoard->setRowCount(int(layout_.floors.size()));
    gridBoard->setColumnCount(int(layout_.columns.size()));
    QStringList heads;
    for (const auto& [entrance, room] : layout_.columns) heads << columnHeader(entrance, room);
    gridBoard->setHorizontalHeaderLabels(heads);
    gridBoard->setVerticalHeaderLabels(layout_.floors);
    int selRow = -1, selCol = -1;
    for (int r = 0; r < layout_.floors.size(); ++r) {
        for (int c = 0; c < layout_.columns.size(); ++c) {
            const int i = layout_.at(r, c);
            if (i < 0) continue;   // no such room on this floor
            const BoardUnit& u = units_[i];
            auto* item = readOnlyItem(cellText(u));
            item->setData(kUnitRole, u.id);
            item->setBackground(stateColour(u.state));
            item->setForeground(Qt::black);
            item->setTextAlignment(Qt::AlignCenter);
            QString tip = u.id + " " + stateName(u.state);
            if (u.state == UnitState::Held) tip += "\n" + u.holdUser + " " + u.holdTime + "\n" + u.holdReason;
            item->setToolTip(tip);
            gridBoard->setItem(r, c, item);
            // Records where the selected unit landed so the selection can be restored.
            if (u.id == selected_) selRow = r, selCol = c;
        }
    }
    // A selected unit that has no cell, such as one in the irregular list, stays selected; a unit
    // no longer in the building loses the selection.
    if (selRow >= 0) gridBoard->setCurrentCell(selRow, selCol);
    else if (!selected_.isEmpty() && !std::any_of(units_.begin(), units_.end(), [this](const BoardUnit& u) {
                 return u.id == selected_;
             }))
        selected_.clear();

    lstIrregular->clear();
    for (int i : layout_.irregular) {
        auto* item = new QListWidgetItem(units_[i].id, lstIrregular);
        item->setBackground(stateColour(units_[i].state));
        item->setToolTip(stateName(units_[i].state));
    }
    // The irregular list and its label are shown only when there is something in them.
    lblIrregular->setVisible(!layout_.irregular.isEmpty());
    lstIrregular->setVisible(!layout_.irregular.isEmpty());
}

// A building missing from totals_ gives empty totals.
BoardTotals SalesBoard::buildingTotals() const { return totals_.value(building()); }

BoardTotals SalesBoard::developmentTotals() const
{
    BoardTotals t;
    // Sums every building held in totals_, so it covers the development once reloadAll has read it
    // whole.
    for (const BoardTotals& b : totals_) t.add(b);
    return t;
}

void SalesBoard::fillTotals()
{
    const BoardTotals b = buildingTotals(), d = developmentTotals();
    // Runs one past the last state, and that extra row is filled from all().
    for (int s = 0; s <= kUnitStateCount; ++s) {
        const QStringList row = s < kUnitStateCount ? totalsRow(b.byState[s], d.byState[s]) : totalsRow(b.all(), d.all());
        for (int c = 0; c < row.size(); ++c) {
            auto* item = readOnlyItem(row[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (s < kUnitStateCount) item->setBackground(stateColour(UnitState(s)));
            gridTotals->setItem(s, c, item);
        }
    }
}

const BoardUnit* SalesBoard::currentUnit() const
{
    // Returns a pointer into units_, which stays valid only until units_ is assigned again.
    for (const BoardUnit& u : units_)
        if (u.id == selected_) return &u;
    return nullptr;
}

void SalesBoard::showDetails()
{
    // The plan is emptied first, so a unit with no contract shows no rows from the previous
    // selection.
    gridPlan->setRowCount(0);
    const BoardUnit* u = currentUnit();
    if (!u) {
        lblDetails->clear();
        updateButtons();
        return;
    }
    QStringList lines;
    lines << "楼盘编号：" + u->id + "　状态：" + stateName(u->state);
    lines << "户型：" + u->typeId + (u->layout.isEmpty() ? QString() : "（" + u->layout + "）") +
                 "　建筑面积：" + (u->area ? singleText(*u->area) : QString()) +
                 "　楼盘报价：" + (u->total ? u->total->toString() : QString());
    if (u->state == UnitState::Held)
        lines << "保留：" + u->holdUser + "　" + u->holdTime + "　原因：" + u->holdReason;
    try {
        // Contract details are read for each selection; a failure becomes a line of the details
        // text instead of a message box.
        if (const auto c = readContractDetails(*db_, u->id, dtAsOf->date())) {
            lines << "合同编号：" + QString::number(c->id) + "　签订日期：" + dateText(c->signedOn);
            lines << "购买人：" + c->buyerName + "　手机：" + c->buyerMobile;
            lines << "销售人员：" + c->salesName + "　合同总价：" + (c->total ? c->total->toString() : QString());
            gridPlan->setRowCount(int(c->plan.size()));
            for (int r = 0; r < c->plan.size(); ++r) {
                const PlanLine& p = c->plan[r];
                const QStringList cells{p.date, p.amount, p.paid, p.overdue ? QStringLiteral("逾期") : QString()};
                for (int col = 0; col < cells.size(); ++col) {
                    auto* item = readOnlyItem(cells[col]);
                    if (p.overdue) item->setBackground(stateColour(UnitState::Overdue));
                    gridPlan->setItem(r, col, item);
                }
            }
        }
    } catch (const std::exception& e) {
        lines << describe(e);
    }
    lblDetails->setText(lines.join('\n'));
    updateButtons();
}

void SalesBoard::updateButtons()
{
    const BoardUnit* u = currentUnit();
    // Hold is possible only for a unit for sale and release only for a held unit; with no unit
    // selected both are disabled.
    cmdhold->setEnabled(u && u->state == UnitState::ForSale);
    cmdrelease->setEnabled(u && u->state == UnitState::Held);
}

void SalesBoard::selectUnit(const QString& id)
{
    selected_ = id;
    for (int r = 0; r < gridBoard->rowCount(); ++r)
        for (int c = 0; c < gridBoard->columnCount(); ++c)
            if (const QTableWidgetItem* item = gridBoard->item(r, c); item && item->data(kUnitRole) == id) {
                // setCurrentCell fires currentCellChanged, which shows the details; showDetails is
                // called directly only when the unit has no cell.
                gridBoard->setCurrentCell(r, c);
                return;
            }
    showDetails();
}

void SalesBoard::cellDoubleClicked()
{
    const BoardUnit* u = currentUnit();
    if (!u || !opener_) return;
    // A unit under contract opens its contract. A unit for sale opens a new contract (id 0), but
    // only if the user may change data on the contract screen.
    if (u->contract > 0) opener_(u->contract, u->id);
    else if (u->state == UnitState::ForSale && mayChangeData("frmhetonglogin", currentUserClass())) opener_(0, u->id);
}

void SalesBoard::holdClicked()
{
    const BoardUnit* u = currentUnit();
    // Permission is checked against this window's object name.
    if (!u || !mayChangeData(objectName(), currentUserClass())) return;
    const QString unit = u->id;
    // Refused before the reason is asked, so a user is not asked for a reason on a sold unit.
    if (u->contract > 0) {
        msgBox(kSoldUnitRefusal, vbExclamation, kErrTitle);
        return;
    }
    const auto reason = prompt().input("请输入保留原因：", "保留", QString());
    if (!reason) return;
    HoldOutcome outcome;
    try {
        // Written through CurrentDb(), not the board's own connection.
        outcome = holdUnit(CurrentDb(), unit, *reason, CurrentUserName, kCaption);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
        return;
    }
    switch (outcome) {
    case HoldOutcome::Sold: msgBox(kSoldUnitRefusal, vbExclamation, kErrTitle); break;
    case HoldOutcome::AlreadyHeld: msgBox("此房已保留！", vbExclamation, kErrTitle); break;
    case HoldOutcome::NoSuchUnit: msgBox("此楼盘已不存在！", vbExclamation, kErrTitle); break;
    default: break;
    }
    // The first two characters of the unit number are passed as its building, so the board
    // refreshes that building at once, whatever the outcome.
    refreshChanged(unit.left(2));
}

void SalesBoard::releaseClicked()
{
    const BoardUnit* u = currentUnit();
    if (!u || !mayChangeData(objectName(), currentUserClass())) return;
    const QString unit = u->id;
    // Nothing happens unless the user answers yes.
    if (msgBox("确定要取消保留吗？", vbYesNo, QString()) != vbYes) return;
    HoldOutcome outcome;
    try {
        outcome = releaseUnit(CurrentDb(), unit, kCaption);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
        return;
    }
    if (outcome == HoldOutcome::NotHeld) msgBox("此房没有保留！", vbExclamation, kErrTitle);
    refreshChanged(unit.left(2));
}

QImage SalesBoard::pageImage() const
{
    // A4 landscape at 200 dots per inch: printing scales by the image's resolution, so the page is
    // filled whatever the printer's own resolution.
    constexpr double dpi = 200;
    // W = int(2338.58) = 2338, H = int(1653.54) = 1653 and M = int(78.74) = 78 pixels; 200 /
    // 0.0254 gives 7874 dots per metre.
    const int W = int(297 / 25.4 * dpi), H = int(210 / 25.4 * dpi), M = int(10 / 25.4 * dpi);
    QImage img(W, H, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    auto font = [&p](int px, bool bold = false) {
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPixelSize(std::max(px, 6));
        f.setBold(bold);
        p.setFont(f);
    };
    p.setPen(Qt::black);
    font(40, true);
    p.drawText(QRect(M, M, W - 2 * M, 56), Qt::AlignLeft | Qt::AlignVCenter,
               kCaption + "　" + building() + "号楼　截止日期：" + dateText(dtAsOf->date()));

    // The board: floors down, entrance and room across, scaled to the upper two thirds of the page.
    const QRect area(M, M + 70, W - 2 * M, int(H * 0.62) - M - 70);
    // At least one column and one floor, which keeps the divisions below away from zero for an
    // empty building.
    const int nCols = std::max(1, int(layout_.columns.size())), nRows = std::max(1, int(layout_.floors.size()));
    const int headW = 90, headH = 40;
    // Cells are capped at 220 by 120 pixels. With 8 columns, (2182 - 90) / 8 = 261 is capped to
    // 220; with 20 floors, (876 - 40) / 20 = 41.
    const int cw = std::min(220, (area.width() - headW) / nCols), ch = std::min(120, (area.height() - headH) / nRows);
    // In that example min(41 / 5, 220 / 6) = min(8, 36) = 8, which lies within the clamp of 7 to
    // 22 pixels.
    const int textPx = std::clamp(std::min(ch / 5, cw / 6), 7, 22);
    font(std::min(textPx + 2, 20), true);
    for (int c = 0; c < layout_.columns.size(); ++c) {
        const QRect r(area.x() + headW + c * cw, area.y(), cw, headH);
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, columnHeader(layout_.columns[c].first, layout_.columns[c].second));
    }
    for (int f = 0; f < layout_.floors.size(); ++f) {
        const QRect r(area.x(), area.y() + headH + f * ch, headW, ch);
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, layout_.floors[f]);
    }
    font(textPx);
    for (int f = 0; f < layout_.floors.size(); ++f)
        for (int c = 0; c < layout_.columns.size(); ++c) {
            const int i = layout_.at(f, c);
            if (i < 0) continue;
            const QRect r(area.x() + headW + c * cw, area.y() + headH + f * ch, cw, ch);
            p.fillRect(r, stateColour(units_[i].state));
            p.drawRect(r);
            p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter, cellText(units_[i]));
        }

    // Legend and totals below.
    int y = int(H * 0.62) + 20;
    font(24);
    int x = M;
    for (int s = 0; s < kUnitStateCount; ++s) {
        const QRect sw(x, y, 110, 36);
        p.fillRect(sw, stateColour(UnitState(s)));
        p.drawRect(sw);
        p.drawText(sw, Qt::AlignCenter, stateName(UnitState(s)));
        x += 130;
    }
    y += 56;
    const QStringList heads = QStringList{"状态"} + totalsHeaders();
    // Seven headings across 2182 pixels give columns 311 pixels wide.
    const int colW = (W - 2 * M) / int(heads.size()), rowH = 38;
    const BoardTotals b = buildingTotals(), d = developmentTotals();
    font(22, true);
    for (int c = 0; c < heads.size(); ++c) {
        const QRect r(M + c * colW, y, colW, rowH);
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, heads[c]);
    }
    font(22);
    for (int s = 0; s <= kUnitStateCount; ++s) {
        // Row 0 is the heading, so state s is drawn at row s + 1 and the total row comes last.
        const int ry = y + (s + 1) * rowH;
        const QStringList row = QStringList{s < kUnitStateCount ? stateName(UnitState(s)) : QStringLiteral("合计")} +
                                (s < kUnitStateCount ? totalsRow(b.byState[s], d.byState[s]) : totalsRow(b.all(), d.all()));
        for (int c = 0; c < row.size(); ++c) {
            const QRect r(M + c * colW, ry, colW, rowH);
            if (c == 0 && s < kUnitStateCount) p.fillRect(r, stateColour(UnitState(s)));
            p.drawRect(r);
            p.drawText(r.adjusted(6, 0, -6, 0), c == 0 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter), row[c]);
        }
    }
    if (!layout_.irregular.isEmpty()) {
        QStringList ids;
        for (int i : layout_.irregular) ids << units_[i].id;
        font(20);
        // Placed below the heading, the state rows and the total row, which together make
        // kUnitStateCount + 2 rows.
        p.drawText(QRect(M, y + (kUnitStateCount + 2) * rowH + 8, W - 2 * M, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   "编号不规范的楼盘：" + ids.join("、"));
    }
    p.end();
    return img;
}

void SalesBoard::printClicked()
{
    prompt().printImageLandscape(pageImage(), kCaption + building());
}

void SalesBoard::pngClicked()
{
    const auto file = prompt().input("请输入图片文件名：", "保存图片", kCaption + building() + ".png");
    // A cancelled or blank name saves nothing.
    if (!file || file->trimmed().isEmpty()) return;
    QString path = file->trimmed();
    if (!path.endsWith(".png", Qt::CaseInsensitive)) path += ".png";
    // A relative name is placed under AppFolder(), and .png is added when missing, so "board" is
    // saved as board.png there.
    if (QFileInfo(path).isRelative()) path = AppFolder() + path;
    if (!pageImage().save(path, "PNG")) msgBox("图片没有保存：" + path, vbExclamation, kErrTitle);
}

}  // namespace qv
