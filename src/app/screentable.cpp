// One line per screen: the menu item, modal or not, and how to create the window.
#include "core/screentable.h"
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
        {"housestylefind", true, nullptr},
        {"buildingfind", false, nullptr},
        {"customerlogin", true, nullptr},
        {"customerdatafind", true, nullptr},
        {"chargelogin", true, nullptr},
        {"chargefind", false, nullptr},
        {"salemanlogin", true, nullptr},
        {"buildingsalebargain", true, nullptr},
        {"gatheringmanage", true, nullptr},
        {"salemanfind", true, nullptr},
        {"buildingsale", true, nullptr},
        {"gatheringfind", false, nullptr},
        {"adduser", false, nullptr},
    };
    return table;
}

}  // namespace qv
