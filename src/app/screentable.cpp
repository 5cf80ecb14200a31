// One line per screen: the menu item, modal or not, and how to create the window.
#include "app/screentable.h"
#include "screens/admin/dataimportscreen.h"
#include "screens/admin/frmUser.h"
#include "screens/admin/frmbackup.h"
#include "screens/admin/frmrestore.h"
#include "screens/admin/frmAuditLog.h"
#include "screens/customer/Frmkehulogin.h"
#include "screens/payment/frmshoufeilogin.h"
#include "screens/payment/frmshoukuanlogin.h"
#include "screens/payment/frmshoukuanfind.h"
#include "screens/property/frmbuildinglogin.h"
#include "screens/property/frmhuxinglogin.h"
#include "screens/sales/frmsalemanlogin.h"
#include "screens/property/Frmbuildingstylefind.h"
#include "screens/property/Frmbuildingfind.h"
#include "screens/customer/Frmkehufind.h"
#include "screens/sales/frmsalemanfind.h"
#include "screens/payment/frmshoufeifind.h"
#include "screens/sales/frmhetongfind.h"
#include "screens/sales/frmhetonglogin.h"
#include "screens/reports/salesstatisticsscreen.h"
#include "screens/property/salesboard.h"
#include "core/access.h"
#include <QComboBox>
#include <QPushButton>
#include "screens/sales/frmyuqifind.h"
#include <QWidget>

namespace qv {

namespace {
template <typename Screen>
QWidget* make() { return new Screen(); }

// The board's double-click: the contract screen showing a sold unit's contract, or starting a new
// contract for a unit for sale. Modal over the board, as from the menu.
void openContractFromBoard(qint64 contract, const QString& unit)
{
    auto* screen = new frmhetonglogin();
    applyAccess(screen);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->setWindowModality(Qt::ApplicationModal);
    if (contract > 0) {
        screen->SelectedContract = QString::number(contract);
        try {
            screen->displaymingxi();
        } catch (const std::exception&) {
            // The contract was voided meanwhile: the screen opens empty.
        }
    } else if (screen->cmdadd->isEnabled()) {
        screen->cmdadd->click();   // 新合同
        screen->combolounum->setEditText(unit);
    }
    screen->show();
}

QWidget* makeBoard()
{
    auto* board = new SalesBoard();
    board->setContractOpener(openContractFromBoard);
    return board;
}
}  // namespace

QVector<ScreenEntry> applicationScreens()
{
    return {
        {"housestylelogin", false, make<frmhuxinglogin>},
        {"builinglogin", true, make<frmbuildinglogin>},
        {"housestylefind", true, make<Frmbuildingstylefind>},
        {"buildingfind", false, make<Frmbuildingfind>},
        {"salesboard", false, makeBoard},
        {"customerlogin", true, make<Frmkehulogin>},
        {"customerdatafind", true, make<Frmkehufind>},
        {"chargelogin", true, make<frmshoufeilogin>},
        {"chargefind", false, make<frmshoufeifind>},
        {"salemanlogin", true, make<frmsalemanlogin>},
        {"buildingsalebargain", true, make<frmhetonglogin>},
        {"gatheringmanage", true, make<frmshoukuanlogin>},
        {"salemanfind", true, make<frmsalemanfind>},
        {"buildingsale", true, make<frmhetongfind>},
        {"gatheringfind", false, make<frmshoukuanfind>},
        {"salestatistics", false, make<SalesStatisticsScreen>},
        {"adduser", false, make<frmUser>},
        {"dataimport", true, make<DataImportScreen>},
        {"databasebak", true, make<frmbackup>},
        {"databaserecovery", true, make<frmrestore>},
        {"auditlog", false, make<frmAuditLog>},
        {"overduefind", false, make<frmyuqifind>},
    };
}

}  // namespace qv
