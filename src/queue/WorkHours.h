#pragma once

namespace queue {

// Whether the branch is open now (the working hours' own module answers it).
class WorkHours {
public:
    virtual ~WorkHours() = default;
    virtual bool IsWorkTime() const = 0;
};

} // namespace queue
