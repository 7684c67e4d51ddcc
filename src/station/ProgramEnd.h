#pragma once

namespace station {

// How the program ends once the shut-down has written everything.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    // status 0: a normal end; other values: start-up ended on an error.
    virtual void endProgram(int status) = 0;
};

} // namespace station
