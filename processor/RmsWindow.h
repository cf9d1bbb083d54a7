#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

//==============================================================================
/** Running root-mean-square over the last N values pushed, one value per block.

    N is chosen so that N blocks of the largest size cover the given time span; N = 0 is a valid,
    empty window that always reads 0. The mean runs over all N slots, written or not, so after a
    preparation the reading rises as the window fills.

    A read costs the same whatever N is and whatever was pushed: the slots' sum is kept up to date
    in double precision as values come and go, and replaced by a sum of the slots written since,
    each time the write position wraps, so rounding never builds up over a long run.

    The reading is finite whatever was pushed. A value beyond any level of audio (one whose square
    would not fit single precision, or come near it) keeps its square in double precision, in a
    sum of its own, so that the ordinary slots' sum never carries its rounding; an infinite value
    counts as the largest float, and a value that is not a number as silence.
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
    uint64_t writeIndex = 0;
    std::vector<double> squares; // each a value squared in single precision, or in double beyond it

    double sum = 0.0; // the ordinary slots
    double cycleSum = 0.0; // the ordinary slots written since the write position was last 0
    double hugeSum = 0.0; // the slots of values beyond any level of audio, and the same since 0
    double cycleHugeSum = 0.0;
    size_t numNonZero = 0; // an empty window reads exactly 0
    size_t numHuge = 0;
};
