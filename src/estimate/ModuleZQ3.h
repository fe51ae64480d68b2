// The car-name master MD_車名 of Tovra.db: the trade-in maker list's names
// and their IDs. Each call opens the database, works and closes it.
#pragma once

#include <QString>
#include <cstdint>

namespace ModuleZQ3 {

// The ID of the maker named `name` (compared without regard to letter
// case); for a name that is not there, the highest ID plus 1. 0 when the
// database cannot be read, and for a missing name in an empty table.
// Shows nothing.
int32_t GetSyameiID(const QString& name);

// Puts `name` into MD_車名 (with 表示区分 true) unless it is there. 1 when
// the name is in the table on return (found or just added), 0 after a
// failure, which shows nothing and adds nothing. Any text is registered as
// typed, quotes included.
int16_t AddSyamei(const QString& name);

}  // namespace ModuleZQ3
