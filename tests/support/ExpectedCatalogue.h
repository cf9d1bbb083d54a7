#pragma once

#include <iterator>

//==============================================================================
/** The compiled-in network texts and the bank slot each fills, written out from the bank table (not
    computed as the catalogue computes them): per set, R1A1 and then RrAa, then the eight type texts
    for the buttons A to H (F, G and H run X, Y and Z). Names are the file names in resources/networks.
*/
struct ExpectedSlot
{
    int slot;
    const char* network;
};

inline constexpr ExpectedSlot expectedCatalogue[] {
    { 0, "R1A1_44N" },
    { 1, "R2A1_44N" },
    { 2, "R2A2_44N" },
    { 3, "R2A3_44N" },
    { 4, "R2A4_44N" },
    { 5, "R2A5_44N" },
    { 6, "R2A6_44N" },
    { 7, "R3A1_44N" },
    { 8, "R3A2_44N" },
    { 9, "R3A3_44N" },
    { 10, "R3A4_44N" },
    { 11, "R3A5_44N" },
    { 12, "R3A6_44N" },
    { 13, "R4A1_44N" },
    { 14, "R4A2_44N" },
    { 15, "R4A3_44N" },
    { 16, "R4A4_44N" },
    { 17, "R4A5_44N" },
    { 18, "R4A6_44N" },
    { 19, "R5A1_44N" },
    { 20, "R5A2_44N" },
    { 21, "R5A3_44N" },
    { 22, "R5A4_44N" },
    { 23, "R5A5_44N" },
    { 24, "R5A6_44N" },
    { 70, "R1A1_48N" },
    { 71, "R2A1_48N" },
    { 72, "R2A2_48N" },
    { 73, "R2A3_48N" },
    { 74, "R2A4_48N" },
    { 75, "R2A5_48N" },
    { 76, "R2A6_48N" },
    { 77, "R3A1_48N" },
    { 78, "R3A2_48N" },
    { 79, "R3A3_48N" },
    { 80, "R3A4_48N" },
    { 81, "R3A5_48N" },
    { 82, "R3A6_48N" },
    { 83, "R4A1_48N" },
    { 84, "R4A2_48N" },
    { 85, "R4A3_48N" },
    { 86, "R4A4_48N" },
    { 87, "R4A5_48N" },
    { 88, "R4A6_48N" },
    { 89, "R5A1_48N" },
    { 90, "R5A2_48N" },
    { 91, "R5A3_48N" },
    { 92, "R5A4_48N" },
    { 93, "R5A5_48N" },
    { 94, "R5A6_48N" },
    { 41, "A_96" },
    { 42, "B_96" },
    { 43, "C_96" },
    { 44, "D_96" },
    { 45, "E_96" },
    { 46, "X_96" },
    { 47, "Y_96" },
    { 48, "Z_96" },
};

inline constexpr int numExpectedNetworks = (int) std::size (expectedCatalogue);
