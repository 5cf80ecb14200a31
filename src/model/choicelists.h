#pragma once
// The fixed pick lists the screens offer, written once.
#include <QStringList>

namespace qv {

// The layouts of a unit type as the pick lists show them. The second and third entries are the
// same text: the lists have always offered it twice, and users pick by position.
const QStringList& unitLayoutChoices();
// Each layout once (what an imported unit type may name).
const QStringList& unitLayouts();
// The sexes of a person, as the customer and salesperson lists offer them.
const QStringList& sexChoices();

}  // namespace qv
