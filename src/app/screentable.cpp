// One line per screen: the menu item, modal or not, and how to create the window.
#include "core/screentable.h"
#include "screens/admin/frmUser.h"
#include "screens/property/Frmbuildingstylefind.h"
#include "screens/property/Frmbuildingfind.h"
#include "screens/customer/Frmkehufind.h"
#include "screens/sales/frmsalemanfind.h"
#include "screens/payment/frmshoufeifind.h"
#include <QWidget>

namespace qv {

namespace {
template <typename Screen>
QWidget* make() { return new Screen(); }
}  // namespace

const QVector<ScreenEntry>& screenTable()
{
    static const QVector<ScreenEntry> table = {
        {"housestylelogin", false, nullptr},
        {"builinglogin", true, nullptr},
        {"housestylefind", true, make<Frmbuildingstylefind>},
        {"buildingfind", false, make<Frmbuildingfind>},
        {"customerlogin", true, nullptr},
        {"customerdatafind", true, make<Frmkehufind>},
        {"chargelogin", true, nullptr},
        {"chargefind", false, make<frmshoufeifind>},
        {"salemanlogin", true, nullptr},
        {"buildingsalebargain", true, nullptr},
        {"gatheringmanage", true, nullptr},
        {"salemanfind", true, make<frmsalemanfind>},
        {"buildingsale", true, nullptr},
        {"gatheringfind", false, nullptr},
        {"adduser", false, make<frmUser>},
    };
    return table;
}

}  // namespace qv
