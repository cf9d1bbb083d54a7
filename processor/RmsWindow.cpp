#include "RmsWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Squares above this (values beyond 2^20, +120 dBFS) are kept apart from the ordinary slots'
// sum: once they left it, their rounding would stay in it and show on a meter.
constexpr double largestOrdinarySquare = 1099511627776.0; // 2^40

constexpr double largestFloat = static_cast<double> (std::numeric_limits<float>::max());

// The square as the meters have always formed it, in single precision; where that overflows,
// in double precision, an infinite value counting as the largest float.
double squareOf (float value) noexcept
{
    if (std::isnan (value))
        return 0.0;

    const auto square = value * value;

    if (std::isfinite (square))
        return static_cast<double> (square);

    const auto wide = std::min (std::abs (static_cast<double> (value)), largestFloat);
    return wide * wide;
}
} // namespace

void RmsWindow::prepare (float sampleRate, float blockSize, int milliseconds)
{
    // Single precision throughout, truncated: 300 ms at 44100 Hz and 1024 samples gives 12 slots.
    const auto blocks = (static_cast<float> (milliseconds) * sampleRate) / (blockSize * 1000.0f);

    // A non-finite or negative quotient (block size 0, bad rate) leaves the window empty.
    const auto length = (std::isfinite (blocks) && blocks >= 1.0f) ? static_cast<size_t> (blocks) : size_t { 0 };

    squares.assign (length, 0.0);
    writeIndex = 0;
    sum = 0.0;
    cycleSum = 0.0;
    hugeSum = 0.0;
    cycleHugeSum = 0.0;
    numNonZero = 0;
    numHuge = 0;
}

void RmsWindow::push (float value) noexcept
{
    if (squares.empty())
        return;

    auto& slot = squares[writeIndex];
    const auto square = squareOf (value);

    if (slot > largestOrdinarySquare)
    {
        // The last huge slot gone, nothing of them is left.
        hugeSum = --numHuge > 0 ? hugeSum - slot : 0.0;
    }
    else
    {
        sum -= slot;
    }

    if (slot != 0.0)
        --numNonZero;

    slot = square;

    if (square > largestOrdinarySquare)
    {
        ++numHuge;
        hugeSum += square;
        cycleHugeSum += square;
    }
    else
    {
        sum += square;
        cycleSum += square;
    }

    if (square != 0.0)
        ++numNonZero;

    if (++writeIndex == squares.size())
    {
        // Every slot has been written since the last wrap: their fresh sums replace the running ones.
        writeIndex = 0;
        sum = cycleSum;
        cycleSum = 0.0;
        hugeSum = cycleHugeSum;
        cycleHugeSum = 0.0;
    }
}

float RmsWindow::read() const noexcept
{
    if (squares.empty() || numNonZero == 0)
        return 0.0f;

    // Removals can leave a rounding residue just below 0.
    const auto ordinary = std::max (sum, 0.0);

    if (numHuge == 0)
    {
        const auto total = static_cast<float> (ordinary);
        return std::sqrt (total / static_cast<float> (squares.size()));
    }

    // Beyond any level of audio: the mean in double precision, read as a float that is finite.
    const auto mean = (hugeSum + ordinary) / static_cast<double> (squares.size());
    return static_cast<float> (std::min (std::sqrt (mean), largestFloat));
}
