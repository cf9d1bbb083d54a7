#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Every function defined in a file compiled with -mavx or -mavx512f is AVX code. One that other
// objects may define as well (an inline function or a template instance: a weak definition in a
// COMDAT group) is kept once for the whole module, and when the linker keeps the wide copy, plain
// callers stop with an illegal instruction on a processor without those instructions. So a wide
// object exports nothing but its entry points, named for their width (which the callers reach
// only after checking the processor), and runs no code of its own while the module loads; in the
// linked module no other function holds wide code.
// It holds unoptimised too (the debug kind of build), where small helpers are defined rather than
// inlined: the wide objects' own have internal linkage, and they call none of the standard
// library's.

namespace
{
// Calls f (line) for each line a command writes to its standard output (without the line end); a
// failure when the command does not end with 0.
template <typename F>
void forEachLineOf (const std::string& command, F&& f)
{
    auto* pipe = popen (command.c_str(), "r");

    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run " << command;
        return;
    }

    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;

    while ((length = getline (&line, &capacity, pipe)) >= 0)
        f (std::string_view (line, length > 0 && line[length - 1] == '\n' ? (size_t) length - 1 : (size_t) length));

    std::free (line);
    EXPECT_EQ (pclose (pipe), 0) << command;
}

std::string quoted (const std::string& path)
{
    return "'" + path + "'";
}

std::string demangled (const std::string& name)
{
    int status = 0;
    std::unique_ptr<char, decltype (&std::free)> text (abi::__cxa_demangle (name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string (text.get()) : name;
}

// The names (as linked, mangled) of the symbols an object defines, or only its global and weak ones:
// those that another object's definition could replace or be replaced by.
std::set<std::string> definedSymbols (const std::string& object, bool externalOnly)
{
    std::set<std::string> names;

    forEachLineOf (std::string (KORVALUNE_NM) + " --defined-only " + (externalOnly ? "-g " : "") + quoted (object), [&] (std::string_view line)
                   {
                       std::istringstream fields { std::string (line) };
                       std::string address, type, name;

                       if (fields >> address >> type >> name)
                           names.insert (name); });

    return names;
}

// The signatures of an object's COMDAT groups: the linker keeps one group of each signature.
std::set<std::string> groupSignatures (const std::string& object)
{
    static const std::regex groupLine (R"(COMDAT group section \[\s*\d+\] `[^']*' \[(.+)\] contains)");
    std::set<std::string> names;
    std::smatch match;

    forEachLineOf (std::string (KORVALUNE_READELF) + " -gW " + quoted (object), [&] (std::string_view view)
                   {
                       const std::string line (view);

                       if (std::regex_search (line, match, groupLine))
                           names.insert (match[1]); });

    return names;
}

// Whether an object runs code of its own while the module loads (the constructor of a static
// object, listed in .init_array or .ctors): in a wide object, code that every processor would run.
bool runsCodeAtLoad (const std::string& object)
{
    bool found = false;

    forEachLineOf (std::string (KORVALUNE_READELF) + " -SW " + quoted (object), [&] (std::string_view line)
                   { found = found || line.find (".init_array") != std::string_view::npos || line.find (".ctors") != std::string_view::npos; });

    return found;
}

// A function's qualified name without its parameters and qualifiers ("LstmLayer<1>::forwardEightWide").
std::string functionName (const std::string& demangledName)
{
    const auto close = demangledName.rfind (')');
    int depth = 0;

    for (auto i = close; close != std::string::npos && i != std::string::npos; --i)
    {
        if (demangledName[i] == ')')
            ++depth;
        else if (demangledName[i] == '(' && --depth == 0)
            return demangledName.substr (0, i);
    }

    return demangledName;
}

bool endsWith (std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.compare (text.size() - end.size(), end.size(), end) == 0;
}

// What a wide object of that width may export: functions named for the width, and the address of
// the C++ runtime's exception personality routine (data, the same in every object).
bool isEntryPoint (const std::string& name, int width)
{
    const std::string widthName = width == 16 ? "SixteenWide" : (width == 8 ? "EightWide" : "?");
    return name == "DW.ref.__gxx_personality_v0" || endsWith (functionName (demangled (name)), widthName);
}

std::string listed (const std::set<std::string>& names)
{
    std::string text;

    for (const auto& name : names)
        text += "    " + demangled (name) + "\n";

    return text;
}

bool holdsName (const std::set<std::string>& names, const std::string& part)
{
    for (const auto& name : names)
        if (demangled (name).find (part) != std::string::npos)
            return true;

    return false;
}

struct WideObject
{
    int width;
    std::string source, path;
};

// The exported symbols and group signatures of a wide object other than its entry points.
std::set<std::string> sharedDefinitions (const WideObject& object)
{
    std::set<std::string> names;

    for (const auto& set : { definedSymbols (object.path, true), groupSignatures (object.path) })
        for (const auto& name : set)
            if (! isEntryPoint (name, object.width))
                names.insert (name);

    return names;
}

// Every object compiled for AVX or AVX-512F, as the build lists them (korvalune_vector_source).
std::vector<WideObject> wideObjects()
{
    std::vector<WideObject> objects;
    std::ifstream list (KORVALUNE_WIDE_OBJECTS);
    std::string line;

    while (std::getline (list, line))
    {
        WideObject object;
        std::istringstream fields (line);

        if (fields >> object.width >> object.source)
        {
            fields >> object.path;
            objects.push_back (object);
        }
    }

    return objects;
}

// The functions of a linked file whose code holds an AVX or AVX-512 instruction: a mnemonic of the
// VEX or EVEX encodings (all start with v, the mask operations with k) or a 256- or 512-bit
// register.
std::set<std::string> functionsWithWideCode (const std::string& file)
{
    std::set<std::string> names;
    std::string function;

    forEachLineOf (std::string (KORVALUNE_OBJDUMP) + " -d --no-show-raw-insn " + quoted (file), [&] (std::string_view line)
                   {
                       // "0000000000012340 <name>:" starts a function, "   12344:\tinstruction" is one of its.
                       if (const auto open = line.find (" <"); ! line.empty() && std::isxdigit ((unsigned char) line[0]) && open != std::string_view::npos && endsWith (line, ">:"))
                       {
                           function = line.substr (open + 2, line.size() - open - 4);
                           return;
                       }

                       const auto tab = line.find ('\t');

                       if (tab == std::string_view::npos || tab + 1 >= line.size())
                           return;

                       const auto instruction = line.substr (tab + 1);

                       if (instruction[0] == 'v' || instruction[0] == 'k' || instruction.find ("%ymm") != std::string_view::npos || instruction.find ("%zmm") != std::string_view::npos)
                           names.insert (function); });

    return names;
}

// The functions with wide code of a module (functionsWithWideCode) made with these wide objects
// that are not the wide objects' own: their local functions and their entry points.
std::set<std::string> foreignWideCode (const std::set<std::string>& wideCode, const std::vector<WideObject>& objects)
{
    std::set<std::string> own;

    for (const auto& object : objects)
    {
        const auto external = definedSymbols (object.path, true);

        for (const auto& name : definedSymbols (object.path, false))
            if (external.count (name) == 0 || isEntryPoint (name, object.width))
                own.insert (name);
    }

    std::set<std::string> foreign;

    for (const auto& name : wideCode)
        if (own.count (name) == 0)
            foreign.insert (name);

    return foreign;
}

const WideObject canaryObject { 16, "CanaryWide.cpp", KORVALUNE_CANARY_WIDE_OBJECT };
} // namespace

//==============================================================================
TEST (WideObjectSymbols, EachExportsOnlyItsEntryPointsAndRunsNothingAtLoad)
{
    const auto objects = wideObjects();
    std::set<int> widths;

    for (const auto& object : objects)
    {
        SCOPED_TRACE (object.source);
        widths.insert (object.width);
        ASSERT_TRUE (std::ifstream (object.path).good()) << "no object file: '" << object.path << "'";

        const auto exported = definedSymbols (object.path, true);
        EXPECT_TRUE (std::any_of (exported.begin(), exported.end(), [&] (const auto& name)
                                  { return name.find ("Wide") != std::string::npos && isEntryPoint (name, object.width); }))
            << "no entry point named for its width";

        EXPECT_FALSE (runsCodeAtLoad (object.path)) << object.source << " runs code of its own when the module loads";

        const auto shared = sharedDefinitions (object);
        EXPECT_TRUE (shared.empty()) << object.source << " (" << object.width << " wide) defines what another object may define too:\n"
                                     << listed (shared);
    }

    EXPECT_EQ (widths, (std::set<int> { 8, 16 })) << "the build lists " << objects.size() << " wide objects";
}

TEST (WideObjectSymbols, CanaryLibraryInstanceSharedInlineFunctionAndInitialiserAreSeen)
{
    EXPECT_TRUE (runsCodeAtLoad (canaryObject.path));

    const auto shared = sharedDefinitions (canaryObject);
    EXPECT_TRUE (holdsName (shared, "std::min<float>")) << listed (shared);
    EXPECT_TRUE (holdsName (shared, "canaryShared(float)")) << listed (shared);
    EXPECT_FALSE (holdsName (shared, "canarySixteenWide")) << listed (shared);
}

TEST (PluginModuleCode, OnlyTheWideObjectsOwnFunctionsHoldWideInstructions)
{
    const auto wideCode = functionsWithWideCode (KORVALUNE_VST3_BINARY);
    EXPECT_TRUE (holdsName (wideCode, "halfBand::sumsSixteenWide")) << "the module's wide code is not seen:\n"
                                                                    << listed (wideCode);

    const auto foreign = foreignWideCode (wideCode, wideObjects());
    EXPECT_TRUE (foreign.empty()) << "wide instructions in functions the wide objects do not own:\n"
                                  << listed (foreign);
}

TEST (PluginModuleCode, CanaryModuleKeepingTheWideCopyIsSeen)
{
    const auto foreign = foreignWideCode (functionsWithWideCode (KORVALUNE_CANARY_MODULE), { canaryObject });
    EXPECT_TRUE (holdsName (foreign, "canaryShared(float)")) << listed (foreign);
    EXPECT_TRUE (holdsName (foreign, "std::min<float>")) << listed (foreign);
    EXPECT_FALSE (holdsName (foreign, "canarySixteenWide")) << listed (foreign);
    EXPECT_FALSE (holdsName (foreign, "canaryPlain")) << listed (foreign);
}
