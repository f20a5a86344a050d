#pragma once

namespace vemto {

// The statements that create every table of an empty Vemto database.
const char* SchemaSql();
// The statements that add the tables and indexes of later versions to an older database; they
// leave a database that has them as it is.
const char* AddedTablesSql();

} // namespace vemto
