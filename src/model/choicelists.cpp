/*
 * Each pick list is built once, on first call, as a function-local static that callers share by
 * reference.
 */
#include "model/choicelists.h"

namespace qv {

const QStringList& unitLayoutChoices()
{
    static const QStringList list = {QStringLiteral("二室二厅"), QStringLiteral("一室二厅"), QStringLiteral("一室二厅"),
                                     QStringLiteral("复    式"), QStringLiteral("三室二厅")};
    return list;
}

const QStringList& unitLayouts()
{
    static const QStringList list = [] {
        QStringList once = unitLayoutChoices();
        // Keeps the first of each repeat: five choices give four layouts, order kept.
        once.removeDuplicates();
        return once;
    }();
    return list;
}

const QStringList& sexChoices()
{
    static const QStringList list = {QStringLiteral("男"), QStringLiteral("女")};
    return list;
}

}  // namespace qv
