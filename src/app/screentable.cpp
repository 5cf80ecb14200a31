// One line per screen: the menu item, modal or not, and how to create the window.
#include "core/screentable.h"
#include "screens/admin/frmUser.h"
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
#include "screens/sales/frmyuqifind.h"
#include <QWidget>

namespace qv {

namespace {
template <typename Screen>
QWidget* make() { return new Screen(); }
}  // namespace

const QVector<ScreenEntry>& screenTable()
{
    static const QVector<ScreenEntry> table = {
        {"housestylelogin", false, make<frmhuxinglogin>},
        {"builinglogin", true, make<frmbuildinglogin>},
        {"housestylefind", true, make<Frmbuildingstylefind>},
        {"buildingfind", false, make<Frmbuildingfind>},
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
        {"adduser", false, make<frmUser>},
        {"overduefind", false, make<frmyuqifind>},
    };
    return table;
}

}  // namespace qv
