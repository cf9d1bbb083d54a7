#include "RmsWindow.h"

#include <cmath>

void RmsWindow::prepare (float sampleRate, float blockSize, int milliseconds)
{
    // Single precision throughout, truncated: 300 ms at 44100 Hz and 1024 samples gives 12 slots.
    const auto blocks = (static_cast<float> (milliseconds) * sampleRate) / (blockSize * 1000.0f);

    // A non-finite or negative quotient (block size 0, bad rate) leaves the window empty.
    const auto length = (std::isfinite (blocks) && blocks >= 1.0f) ? static_cast<size_t> (blocks) : size_t { 0 };

    squares.assign (length, 0.0f);
    writeIndex = 0;
}

void RmsWindow::push (float value) noexcept
{
    if (squares.empty())
        return;

    squares[writeIndex] = value * value;
    writeIndex = (writeIndex + 1) % squares.size();
}

float RmsWindow::read() const noexcept
{
    if (squares.empty())
        return 0.0f;

    // Summed afresh in slot order on every read, so no running sum can drift.
    float sum = 0.0f;

    for (auto square : squares)
        sum += square;

    return std::sqrt (sum / static_cast<float> (squares.size()));
}
