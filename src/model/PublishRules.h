#pragma once

#include <string>

namespace vemto {

// The minute and second publish rules in their stored form: values 0 to 59, each written "%d ",
// in ascending order. A minute value 0-9 stands for every minute ending in that digit, 10-59 for
// that minute only; a second value for that second. Both texts are empty until rules are saved.
struct PublishRules {
    std::string minuteRule;
    std::string secondRule;
};

} // namespace vemto
