// The in-memory SQLite stores of the read-through database kinds (dBase folders, desktop
// database files): loading a table into the store and dropping it again.
#pragma once

#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/StoreDatabase.h"

#include <functional>
#include <string>
#include <vector>

namespace kyd::platform::tabledb {

// Loads rows into a new table of an in-memory store: one prepared INSERT in one transaction.
// `next` fills the row and returns false at the end.
void loadIntoStore(StoreConnection& store, const std::string& table, const std::vector<FieldDef>& fields,
                   const std::function<bool(std::vector<StoredValue>&)>& next);

// Drops a loaded table from an in-memory store, so that the next statement loads it anew. A
// table that an open recordset still reads stays.
void unloadFromStore(StoreConnection& store, const std::string& table);

}  // namespace kyd::platform::tabledb
