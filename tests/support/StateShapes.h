#pragma once

#include "TreeStreamWriter.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

//==============================================================================
/** Large state blobs, one shape each: a state (normally a processor's own) with bulk added until
    the blob is about the size asked for. Written in the framework's tree stream by hand, so that
    names may repeat within a tree. The reader's tests check what each shape reads as; its
    benchmark times the reading.
*/
namespace stateShapes
{
/** The shapes write with the shared stream writer. */
using Writer = TreeStreamWriter;

/** Writes the state with extra root properties and children: the state's own properties come
    first, then the extra ones; the state's own children, then the extra ones.
*/
inline juce::MemoryBlock stateWith (const juce::ValueTree& state,
                                    int numExtraProperties,
                                    const std::function<void (Writer&)>& writeExtraProperties,
                                    int numExtraChildren,
                                    const std::function<void (Writer&)>& writeExtraChildren)
{
    Writer w;
    w.tree (state.getType().toString(), state.getNumProperties() + numExtraProperties);

    for (int i = 0; i < state.getNumProperties(); ++i)
        w.property (state.getPropertyName (i).toString(), state[state.getPropertyName (i)]);

    if (writeExtraProperties != nullptr)
        writeExtraProperties (w);

    w.children (state.getNumChildren() + numExtraChildren);

    for (const auto& child : state)
        w.whole (child);

    if (writeExtraChildren != nullptr)
        writeExtraChildren (w);

    return w.bytes();
}

/** The state with the given number of extra root properties, each written by writeOne. */
inline juce::MemoryBlock withRootProperties (const juce::ValueTree& state, int count, const std::function<void (Writer&, int)>& writeOne)
{
    return stateWith (
        state, count, [&] (Writer& w)
        {
            for (int i = 0; i < count; ++i)
                writeOne (w, i); },
        0,
        nullptr);
}

/** The state with the given number of extra children, each written by writeOne. */
inline juce::MemoryBlock withChildren (const juce::ValueTree& state, int count, const std::function<void (Writer&, int)>& writeOne)
{
    return stateWith (state, 0, nullptr, count, [&] (Writer& w)
                      {
                          for (int i = 0; i < count; ++i)
                              writeOne (w, i); });
}

/** One child of the root holding the given number of properties, each written by writeOne. */
inline juce::MemoryBlock withChildProperties (const juce::ValueTree& state, int count, const std::function<void (Writer&, int)>& writeOne)
{
    return withChildren (state, 1, [&] (Writer& w, int)
                         {
                             w.tree ("NOTE", count);

                             for (int i = 0; i < count; ++i)
                                 writeOne (w, i);

                             w.children (0); });
}

/** A name that differs for every number: the prefix followed by the number's digits in base 62. */
inline juce::String numberedName (const char* prefix, int number)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text (prefix);

    do
    {
        text.push_back (digits[number % 62]);
        number /= 62;
    } while (number > 0);

    return text;
}

/** How many items of about itemBytes each make the bulk of a blob of the given size. */
inline int countFor (size_t bytes, size_t itemBytes)
{
    return (int) std::max<size_t> (1, bytes / itemBytes);
}

/** Binary data of the given size. */
inline juce::MemoryBlock someBytes (size_t size)
{
    juce::MemoryBlock data (size);

    for (size_t i = 0; i < size; ++i)
        data[i] = (char) (i * 7);

    return data;
}

/** Trees a state may add below its root: fewer than the reader takes (65,536 tree levels, a child
    of the root counting once, its children twice, and so on).
*/
constexpr int treeLevelsWithinLimit = 65000;

/** As many children as fit (up to the given count), each written by writeOne in about itemBytes;
    binary data on the root fills the rest of the bytes.
*/
inline juce::MemoryBlock withChildrenFilled (const juce::ValueTree& state, size_t bytes, int maximumCount, size_t itemBytes, const std::function<void (Writer&, int)>& writeOne)
{
    const auto count = std::min (countFor (bytes, itemBytes), maximumCount);
    const auto used = (size_t) count * itemBytes;
    return stateWith (
        state, 1, [&] (Writer& w)
        { w.property ("data", someBytes (bytes > used ? bytes - used : 0)); },
        count,
        [&] (Writer& w)
        {
            for (int i = 0; i < count; ++i)
                writeOne (w, i); });
}

/** A chain of trees nested to the given depth below the root, whose deepest tree holds the given
    number of empty leaves and binary data of the given size.
*/
inline juce::MemoryBlock deepChain (const juce::ValueTree& state, int depth, int numLeaves, size_t dataBytes)
{
    return withChildren (state, 1, [&] (Writer& w, int)
                         {
                             for (int level = 1; level < depth; ++level)
                                 w.tree ("LEVEL", 0).children (1);

                             w.tree ("LEVEL", 1).property ("data", someBytes (dataBytes)).children (numLeaves);

                             for (int i = 0; i < numLeaves; ++i)
                                 w.tree ("LEAF", 0).children (0); });
}

//==============================================================================
struct Shape
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::ValueTree& state, size_t bytes)> make;
};

/** Shapes that no reading may refuse: each is a sound blob, or (repeated names) one read as the
    framework reads it. Those made of trees hold as many as the reader takes and binary data for
    the rest. The parameter values they set lie on the parameters' steps, so that the framework
    writes none of them back into the tree.
*/
inline std::vector<Shape> soundShapes()
{
    return {
        { "small children",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withChildrenFilled (state, bytes, treeLevelsWithinLimit, 15, [] (Writer& w, int i)
                                         { w.tree ("NOTE", 1).property ("n", i).children (0); });
          } },
        { "parameter children with one id",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              // The switch goes on and off.
              return withChildrenFilled (state, bytes, treeLevelsWithinLimit, 40, [] (Writer& w, int i)
                                         { w.tree ("PARAM", 2).property ("id", "typeBbutton").property ("value", (double) ((i + 1) % 2)).children (0); });
          } },
        { "nested to the depth limit",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              // 63 levels, then leaves 64 levels below the root.
              constexpr int numLeaves = (treeLevelsWithinLimit - 63 * 64 / 2) / 64;
              return deepChain (state, 63, numLeaves, bytes > numLeaves * 7 ? bytes - numLeaves * 7 : 0);
          } },
        { "one property repeated on a child",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withChildProperties (state, countFor (bytes, 8), [] (Writer& w, int i)
                                          { w.property ("n", i); });
          } },
        { "one property repeated on the root",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withRootProperties (state, countFor (bytes, 40), [] (Writer& w, int i)
                                         { w.property ("Current_Selected_Preset", "Preset " + juce::String (i)); });
          } },
        { "children with properties up to the name limit",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              constexpr int perChild = 250;
              return withChildren (state, countFor (bytes, perChild * 5), [] (Writer& w, int)
                                   {
                                       w.tree ("NOTE", perChild);

                                       for (int i = 0; i < perChild; ++i)
                                           w.property (numberedName ("p", i), juce::var());

                                       w.children (0); });
          } },
        { "a long property name",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withRootProperties (state, 1, [bytes] (Writer& w, int)
                                         { w.property (juce::String::repeatedString ("n", (int) bytes), 1); });
          } },
        { "a long preset name",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              auto copy = state.createCopy();
              copy.setProperty ("Current_Selected_Preset", juce::String::repeatedString ("Warm ", (int) bytes / 5), nullptr);
              return stateWith (copy, 0, nullptr, 0, nullptr);
          } },
        { "a big binary value",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withRootProperties (state, 1, [bytes] (Writer& w, int)
                                         { w.property ("data", someBytes (bytes)); });
          } },
        { "a long list of switches",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              juce::Array<juce::var> list;

              for (int i = 0, n = countFor (bytes, 3); i < n; ++i)
                  list.add (i % 3 == 0); // three bytes each

              return withRootProperties (state, 1, [&list] (Writer& w, int)
                                         { w.property ("list", list); });
          } },
        { "a long list of empty values",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              juce::Array<juce::var> list;
              list.resize (countFor (bytes, 1)); // one byte each

              return withRootProperties (state, 1, [&list] (Writer& w, int)
                                         { w.property ("list", list); });
          } },
        { "a long list of short texts",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              juce::Array<juce::var> list;

              for (int i = 0, n = countFor (bytes, 4); i < n; ++i)
                  list.add (juce::String::charToString ((juce::juce_wchar) ('a' + i % 26))); // four bytes each

              return withRootProperties (state, 1, [&list] (Writer& w, int)
                                         { w.property ("list", list); });
          } },
        { "a long id",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withChildren (state, 1, [bytes] (Writer& w, int)
                                   { w.tree ("PARAM", 2).property ("id", "driveKnob" + juce::String::repeatedString ("x", (int) bytes)).property ("value", 1.0).children (0); });
          } },
        { "a long number text",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withChildren (state, 1, [bytes] (Writer& w, int)
                                   { w.tree ("PARAM", 2).property ("id", "typeBbutton").property ("value", "1." + juce::String::repeatedString ("0", (int) bytes)).children (0); });
          } },
    };
}

/** Shapes beyond what any state holds, which the reader refuses: the first is the one that took
    seconds to read, 20,000 properties of different names on one child (in 117 KB).
*/
inline std::vector<Shape> refusedShapes()
{
    return {
        { "distinct properties on a child",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withChildProperties (state, countFor (bytes, 6), [] (Writer& w, int i)
                                          { w.property (numberedName ("p", i), juce::var()); });
          } },
        { "distinct properties on the root",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withRootProperties (state, countFor (bytes, 6), [] (Writer& w, int i)
                                         { w.property (numberedName ("p", i), juce::var()); });
          } },
        { "children of distinct types",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              return withChildren (state, countFor (bytes, 7), [] (Writer& w, int i)
                                   { w.tree (numberedName ("T", i), 0).children (0); });
          } },
        { "empty children",
          [] (const juce::ValueTree& state, size_t bytes)
          {
              // At least one tree more than the reader takes.
              return withChildren (state, std::max (countFor (bytes, 4), 65537), [] (Writer& w, int)
                                   { w.tree ("E", 0).children (0); });
          } },
        { "nested to the depth limit, many leaves",
          [] (const juce::ValueTree& state, size_t bytes)
          { return deepChain (state, 63, std::max (countFor (bytes, 7), 1024), 0); } },
    };
}
} // namespace stateShapes
