/*
 * Forwards a notice to the front end, then to the robots; their atomic pointer is read once for
 * both test and call.
 */
#include "app/NoticeRelay.h"

namespace vemto {

void NoticeRelay::notify(const std::string& text) {
    target_.notify(text);
    if (ChatRobotNotices* robots = robots_) {
        robots->notify(text);
    }
}

} // namespace vemto
