#pragma once

namespace vemto {

// Powers the computer off after a run. The request does not force other programs to close,
// and a failure is silent: the computer then simply stays on.
class PowerControl {
public:
    virtual ~PowerControl() = default;
    virtual void powerOff() = 0;
};

} // namespace vemto
