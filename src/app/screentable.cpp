// One line per screen: the menu item, modal or not, and how to create the window.
#include "app/screentable.h"
#include "screens/admin/dataimportscreen.h"
#include "screens/admin/useradministration.h"
#include "screens/admin/backupscreen.h"
#include "screens/admin/restorescreen.h"
#include "screens/admin/auditlogquery.h"
#include "screens/customer/customerregistration.h"
#include "screens/payment/feeregistration.h"
#include "screens/payment/collectionregistration.h"
#include "screens/payment/collectionquery.h"
#include "screens/property/unitregistration.h"
#include "screens/property/unittyperegistration.h"
#include "screens/sales/salespersonregistration.h"
#include "screens/property/unittypequery.h"
#include "screens/property/unitquery.h"
#include "screens/customer/customerquery.h"
#include "screens/sales/salespersonquery.h"
#include "screens/payment/feequery.h"
#include "screens/sales/contractquery.h"
#include "screens/sales/contractregistration.h"
#include "screens/reports/salesstatisticsscreen.h"
#include "screens/property/salesboard.h"
#include "core/access.h"
#include <QComboBox>
#include <QPushButton>
#include "screens/sales/overduequery.h"
#include <QWidget>

namespace qv {

namespace {
// Factory matching ScreenEntry::create: it only default-constructs the screen. Centring, access
// rules, field captions and delete-on-close are applied by MainWindow::openScreen after the call.
template <typename Screen>
QWidget* make() { return new Screen(); }

// The board's double-click: the contract screen showing a sold unit's contract, or starting a new
// contract for a unit for sale. Modal over the board, as from the menu.
void openContractFromBoard(qint64 contract, const QString& unit)
{
    // The board opens this screen itself instead of going through openScreen, so it applies the
    // access rules and delete-on-close here.
    auto* screen = new ContractRegistration();
    applyAccess(screen);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // Application-modal, but show() below does not block, so this function returns while the
    // contract screen is still open.
    screen->setWindowModality(Qt::ApplicationModal);
    // A positive id is a sold unit's contract; it is handed over as text in SelectedContract
    // before displaymingxi loads it. Zero or less means the unit has no contract yet.
    if (contract > 0) {
        screen->SelectedContract = QString::number(contract);
        // Any std::exception while loading leaves the screen shown but empty, rather than leaving
        // the board with an error.
        try {
            screen->displaymingxi();
        } catch (const std::exception&) {
            // The contract was voided meanwhile: the screen opens empty.
        }
    } else if (screen->cmdadd->isEnabled()) {
        // cmdadd is disabled for a user without the right to add after applyAccess above, and such
        // a user gets the screen without a new contract being started.
        screen->cmdadd->click();   // 新合同
        // The unit is entered only after the new contract has been started by the click.
        screen->combolounum->setEditText(unit);
    }
    screen->show();
}

// The board gets openContractFromBoard as its opener, so its double-click reaches the contract
// screen without the board creating that screen itself.
QWidget* makeBoard()
{
    auto* board = new SalesBoard();
    board->setContractOpener(openContractFromBoard);
    return board;
}
}  // namespace

// Items missing here, such as "exitsys" and the separators, open nothing through openScreen. With
// two entries for one item, the later one wins, because openScreen keeps the last match. The modal
// flag chooses whether openScreen blocks until the screen closes.
QVector<ScreenEntry> applicationScreens()
{
    return {
        {"housestylelogin", false, make<UnitTypeRegistration>},
        {"builinglogin", true, make<UnitRegistration>},
        {"housestylefind", true, make<UnitTypeQuery>},
        {"buildingfind", false, make<UnitQuery>},
        {"salesboard", false, makeBoard},
        {"customerlogin", true, make<CustomerRegistration>},
        {"customerdatafind", true, make<CustomerQuery>},
        {"chargelogin", true, make<FeeRegistration>},
        {"chargefind", false, make<FeeQuery>},
        {"salemanlogin", true, make<SalespersonRegistration>},
        {"buildingsalebargain", true, make<ContractRegistration>},
        {"gatheringmanage", true, make<CollectionRegistration>},
        {"salemanfind", true, make<SalespersonQuery>},
        {"buildingsale", true, make<ContractQuery>},
        {"gatheringfind", false, make<CollectionQuery>},
        {"salestatistics", false, make<SalesStatisticsScreen>},
        {"adduser", false, make<UserAdministration>},
        {"dataimport", true, make<DataImportScreen>},
        {"databasebak", true, make<BackupScreen>},
        {"databaserecovery", true, make<RestoreScreen>},
        {"auditlog", false, make<AuditLogQuery>},
        {"overduefind", false, make<OverdueQuery>},
    };
}

}  // namespace qv
