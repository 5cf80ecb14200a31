#pragma once
// 销控表: a building drawn as floors by rooms, every unit coloured by its sales state, the totals
// per state for the building and the development, the clicked unit's contract and plan, holds, and
// live updates from the other workstations. Reads through a connection of its own, so that the
// change counter it watches moves for this workstation's own changes too.
#include "services/board.h"
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qv {

class SalesBoard : public QWidget {
    Q_OBJECT
public:
    explicit SalesBoard(QWidget* parent = nullptr);
    ~SalesBoard() override;

    // How a double-click opens the contract screen: the contract number of a sold unit (0 for a unit
    // for sale, with its number for a new contract). Set by the program, which knows the screens.
    using ContractOpener = std::function<void(qint64 contract, const QString& unit)>;
    void setContractOpener(ContractOpener opener) { opener_ = std::move(opener); }

    // The chosen building as it is shown now (cells, legend, totals) on one landscape page.
    QImage pageImage() const;
    // Re-reads what another workstation changed (the watcher calls it; building empty: not known).
    void refreshChanged(const QString& building);
    BoardWatcher* watcher() const { return watcher_.get(); }

    const QVector<BoardUnit>& units() const { return units_; }
    const BoardLayout& layout() const { return layout_; }
    // Totals of the shown building and of the whole development.
    BoardTotals buildingTotals() const;
    BoardTotals developmentTotals() const;
    // The colour of each state's cells.
    static QColor stateColour(UnitState s);

    QComboBox* cboBuilding;
    QDateEdit* dtAsOf;
    QTableWidget* gridBoard;
    QTableWidget* gridTotals;
    QLabel* lblDetails;
    QTableWidget* gridPlan;
    QLabel* lblIrregular;
    QListWidget* lstIrregular;
    QPushButton* cmdhold;
    QPushButton* cmdrelease;
    QPushButton* cmdprint;
    QPushButton* cmdpng;
    QPushButton* cmdexit;

private:
    void buildControls();
    void loadBuildings();
    void showBuilding();
    void reloadAll();
    void fillGrid();
    void fillTotals();
    void showDetails();
    void updateButtons();
    const BoardUnit* currentUnit() const;
    void selectUnit(const QString& id);
    void cellDoubleClicked();
    void holdClicked();
    void releaseClicked();
    void printClicked();
    void pngClicked();
    QString building() const;

    std::unique_ptr<clsCurrentDb> db_;
    std::unique_ptr<BoardWatcher> watcher_;
    QVector<BoardUnit> units_;
    BoardLayout layout_;
    QMap<QString, BoardTotals> totals_;
    QString selected_;   // the unit whose details are shown
    ContractOpener opener_;
};

}  // namespace qv
