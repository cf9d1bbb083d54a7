#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

//==============================================================================
/** Running root-mean-square over the last N values pushed, one value per block.

    N is chosen so that N blocks of the largest size cover the given time span; N = 0 is a valid,
    empty window that always reads 0. The mean runs over all N slots, written or not, so after a
    preparation the reading rises as the window fills.

    A read costs the same whatever N is: the slots' sum is kept up to date in double precision as
    values come and go, and replaced by a sum of the slots written since, each time the write
    position wraps, so rounding never builds up over a long run.
*/
class RmsWindow
{
public:
    RmsWindow() = default;

    /** Sets N from the time span and clears every slot; allocates only when N outgrows the capacity. */
    void prepare (float sampleRate, float blockSize, int milliseconds);

    void push (float value) noexcept;

    float read() const noexcept;

    size_t getLength() const noexcept { return squares.size(); }

private:
    float readInOrder() const noexcept;

    uint64_t writeIndex = 0;
    std::vector<float> squares;

    double sum = 0.0; // the finite slots
    double cycleSum = 0.0; // the finite slots written since the write position was last 0
    size_t numNonZero = 0; // an empty window reads exactly 0
    size_t numNonFinite = 0; // while any, reads fall back to the slots' own sum
};
