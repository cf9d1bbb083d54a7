#include "RmsWindow.h"

#include <algorithm>
#include <cmath>

void RmsWindow::prepare (float sampleRate, float blockSize, int milliseconds)
{
    // Single precision throughout, truncated: 300 ms at 44100 Hz and 1024 samples gives 12 slots.
    const auto blocks = (static_cast<float> (milliseconds) * sampleRate) / (blockSize * 1000.0f);

    // A non-finite or negative quotient (block size 0, bad rate) leaves the window empty.
    const auto length = (std::isfinite (blocks) && blocks >= 1.0f) ? static_cast<size_t> (blocks) : size_t { 0 };

    squares.assign (length, 0.0f);
    writeIndex = 0;
    sum = 0.0;
    cycleSum = 0.0;
    numNonZero = 0;
    numNonFinite = 0;
}

void RmsWindow::push (float value) noexcept
{
    if (squares.empty())
        return;

    auto& slot = squares[writeIndex];
    const auto square = value * value;

    if (! std::isfinite (slot))
        --numNonFinite;
    else
        sum -= static_cast<double> (slot);

    if (slot != 0.0f)
        --numNonZero;

    slot = square;

    if (! std::isfinite (square))
    {
        ++numNonFinite;
    }
    else
    {
        sum += static_cast<double> (square);
        cycleSum += static_cast<double> (square);
    }

    if (square != 0.0f)
        ++numNonZero;

    if (++writeIndex == squares.size())
    {
        // Every slot has been written since the last wrap: their fresh sum replaces the running one.
        writeIndex = 0;
        sum = cycleSum;
        cycleSum = 0.0;
    }
}

float RmsWindow::read() const noexcept
{
    if (squares.empty() || numNonZero == 0)
        return 0.0f;

    if (numNonFinite > 0)
        return readInOrder();

    // Removals can leave a rounding residue just below 0.
    const auto total = static_cast<float> (std::max (sum, 0.0));
    return std::sqrt (total / static_cast<float> (squares.size()));
}

float RmsWindow::readInOrder() const noexcept
{
    float total = 0.0f;

    for (auto square : squares)
        total += square;

    return std::sqrt (total / static_cast<float> (squares.size()));
}
