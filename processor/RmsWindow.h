#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

//==============================================================================
/** Running root-mean-square over the last N values pushed, one value per block.

    N is chosen so that N blocks of the largest size cover the given time span; N = 0 is a valid,
    empty window that always reads 0. The mean runs over all N slots, written or not, so after a
    preparation the reading rises as the window fills.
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
    std::vector<float> squares;
};
