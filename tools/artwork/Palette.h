#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the whole design: warm, dark hardware. The preset menu's own colours
// (75, 71, 61 and 61, 57, 46) anchor the panel; everything lit is amber.
namespace artwork::palette
{
inline const juce::Colour menu { 75, 71, 61 };
inline const juce::Colour menuHighlight { 61, 57, 46 };

inline const juce::Colour panel { 66, 62, 53 };
inline const juce::Colour panelLight { 80, 75, 64 };
inline const juce::Colour panelDark { 46, 43, 36 };
inline const juce::Colour recess { 30, 28, 24 };
inline const juce::Colour bevelLight { 112, 105, 90 };
inline const juce::Colour bevelDark { 22, 20, 17 };

inline const juce::Colour legend { 226, 214, 188 }; // printed labels
inline const juce::Colour legendDim { 164, 154, 132 }; // scale numbers and minor marks

inline const juce::Colour amber { 255, 172, 64 };
inline const juce::Colour amberHot { 255, 214, 140 };
inline const juce::Colour amberDim { 96, 62, 24 };
inline const juce::Colour red { 232, 72, 44 };
inline const juce::Colour redDim { 84, 30, 22 };

inline const juce::Colour glass { 21, 17, 12 };
inline const juce::Colour glassLight { 36, 29, 20 };
inline const juce::Colour glyph { 255, 180, 84 }; // amber on the type screens
inline const juce::Colour glyphDim { 120, 80, 34 };

inline const juce::Colour bakelite { 34, 32, 29 };
inline const juce::Colour bakeliteLight { 74, 70, 62 };
inline const juce::Colour pointer { 236, 226, 204 };

inline const juce::Colour meterFace { 238, 220, 168 }; // back-lit needle face
inline const juce::Colour meterInk { 44, 36, 26 };
} // namespace artwork::palette
