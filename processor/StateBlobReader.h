#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// Reads a state blob, the framework's tree stream, exactly as juce::ValueTree::readFromStream
// reads it (a sound blob gives the very same tree), in time proportional to its length, except
// where the framework's tree would be unsafe to hold, use or write back:
// - declared counts that add up to more than the bytes could hold (plus a small allowance for a
//   stream cut short), or nesting more than 64 levels below the root (trees, and lists in their
//   properties, each a level): the blob is refused (an invalid tree), since the framework's reader
//   reserves what a stream declares and recurses per level;
// - more than 256 distinct names (tree types and property names) besides the six of our state
//   ("KORVALUNE", "PARAM", "id", "value", "Current_Selected_Preset", "Preset_Has_Been_Modified"),
//   or more than 65,536 tree levels, each tree but the root counting once for every level it lies
//   below the root (a child of the root once, its children twice, ...), except the first child of
//   the root naming each parameter (by its "id" text): the blob is refused. Adding a property to a
//   tree searches the tree's others, and releasing a tree visits every tree below it, once per
//   level; these bounds keep reading, writing and releasing a state to time proportional to its
//   length (and a few hundred bytes of the framework's per tree). Our own state uses those six
//   names and 24 trees, each the first to name its parameter; to a state it reads, the processor
//   adds only properties of those names and a child for each parameter that no child names, so
//   every state it writes reads back;
// - names and texts that are not valid UTF-8: each invalid sequence becomes U+FFFD, since the
//   framework's writer counts such text differently from how it stores it and emits a broken stream;
// - a property named twice: it keeps its first place and takes the later value, as in the
//   framework, but without comparing the two values (undefined for two empty binary values there);
// - a property holding a NaN double: removed, since the framework turns an "id" into text, which
//   is undefined for NaN.
// A negative property count and an empty property name are read past as the framework does, without
// its assertions.
juce::ValueTree readStateBlob (const void* data, size_t numBytes);

// The text of these UTF-8 bytes, each invalid sequence (a maximal ill-formed part) replaced by U+FFFD.
juce::String textFromUtf8 (const char* bytes, size_t numBytes);

// True when the framework's reading of the text as a number (juce::String::getDoubleValue, and so
// a var's float or double) overflows the int it gathers the exponent in, which is undefined: an
// exponent beyond the int range, as in "1e9999999999". Such a text stands for an infinity or zero.
bool doubleReadingOverflows (const juce::String& text) noexcept;
