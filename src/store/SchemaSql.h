#pragma once

namespace vemto {

// The statements that create the six tables of an empty Vemto database.
const char* SchemaSql();

} // namespace vemto
