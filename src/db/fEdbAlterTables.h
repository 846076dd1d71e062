#pragma once

#include "TableVersion.h"

#include <QString>

class TEDBQuery;

// Upgrade ladders: one ALTER TABLE per version step from `current` up to
// `target`, through the query bound to the table's database. A failing step is skipped silently; the table's stored version
// stays at the last step that succeeded. `current` follows the steps.
namespace fEdbAlterTables {

void UpgradeParametreler(TEDBQuery& query, const QString& tableName,
                         TTableVersion& current, TTableVersion target);
void UpgradeOgrenciResimleri(TEDBQuery& query, const QString& tableName,
                             TTableVersion& current, TTableVersion target);
void UpgradeOgrenciBilgileri(TEDBQuery& query, const QString& tableName,
                             TTableVersion& current, TTableVersion target);

}  // namespace fEdbAlterTables
