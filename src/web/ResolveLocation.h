#pragma once

#include <string>

namespace vemto {

// The absolute address that a relative redirect target denotes, seen from base.
// "../" climbs one folder for every occurrence anywhere in location (but never above the
// host); a location starting with "/" replaces base's path; any other location replaces
// the last part of base's path. With base ".../a/b/c.htm": "../x.htm" gives ".../a/x.htm",
// "/x.htm" and "../../x.htm" give "/x.htm" on the host, "x.htm" gives ".../a/b/x.htm".
std::string ResolveLocation(std::string base, std::string location);

} // namespace vemto
