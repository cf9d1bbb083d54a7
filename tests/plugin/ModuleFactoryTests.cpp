/*
 * Opens the built module through OpenModule and checks what its plug-in factory reports and
 * creates. It also checks two identity values the build defines. Each class ID is built from two
 * per-class words followed by the fixed manufacturer and plug-in codes, so both factory tests
 * share classId and those constants. OpenModule releases the factory and calls the exit function
 * when it goes out of scope, so each test opens and closes the module on its own.
 */
#include "OpenModule.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>

// The module's own factory, read through the plain VST3 interfaces: what a host sees before it
// creates anything.
namespace
{
using namespace Steinberg;

constexpr uint32 manufacturerCode = 0x4d616e75; // "Manu"
constexpr uint32 pluginCode = 0x4b52564c; // "KRVL"

// Puts the two given words before the shared manufacturer and plug-in codes, giving the four-word
// form FUID takes.
FUID classId (uint32 first, uint32 second)
{
    return FUID (first, second, manufacturerCode, pluginCode);
}
} // namespace

TEST (ModuleFactory, NamesTheMakerAndItsTwoClasses)
{
    OpenModule module;
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo;
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Quillmarch");
    EXPECT_STREQ (factoryInfo.url, "https://www.quillmarch.com");
    EXPECT_STREQ (factoryInfo.email, "");
    EXPECT_EQ (factoryInfo.flags, PFactoryInfo::kUnicode);

    IPluginFactory2* factory2 = nullptr;
    // Class info with category, vendor and version fields comes only through IPluginFactory2.
    // queryInterface hands back a reference, which is released at the end of the test.
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory2::iid, (void**) &factory2), kResultOk);

    struct ExpectedClass
    {
        FUID id;
        const char* category;
    };

    // This framework version's factory has no compatibility class; the audio module and its
    // controller follow in this order.
    const ExpectedClass expected[] {
        { classId (0xABCDEF01, 0x9182FAEB), "Audio Module Class" },
        { classId (0xABCDEF01, 0x1234ABCD), "Component Controller Class" },
    };

    // Asserted before the loop so that the loop cannot index past the expected array.
    ASSERT_EQ (factory2->countClasses(), (int32) std::size (expected));

    for (int32 i = 0; i < factory2->countClasses(); ++i)
    {
        SCOPED_TRACE (i);
        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);

        // The classes must come in the listed order, because the loop index picks the expected
        // entry.
        EXPECT_TRUE (FUID::fromTUID (info.cid) == expected[i].id);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Korvalune");
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, "Quillmarch");
        EXPECT_STREQ (info.version, "1.05");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.8");
        EXPECT_EQ (info.classFlags, 0u);
        // Besides having no class flags, each class allows many instances.
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
    }

    factory2->release();
}

TEST (ModuleFactory, TheAudioModuleAnswersToTheClientsPrivateInterface)
{
    OpenModule module;
    ASSERT_NE (module.factory, nullptr);

    const auto component = classId (0xABCDEF01, 0x9182FAEB);
    FUnknown* instance = nullptr;
    ASSERT_EQ (module.factory->createInstance (component.toTUID(), FUnknown::iid, (void**) &instance), kResultOk);
    ASSERT_NE (instance, nullptr);

    FUnknown* privateInterface = nullptr;
    // This ID shares the component's trailing codes but not its first two words, so it names a
    // separate interface queried on the same object.
    const auto privateId = FUID (0x0101ABAB, 0xABCDEF01, manufacturerCode, pluginCode);
    EXPECT_EQ (instance->queryInterface (privateId.toTUID(), (void**) &privateInterface), kResultOk);

    // Released only when the query handed an interface back, so no reference is left behind even
    // if the expectation failed.
    if (privateInterface != nullptr)
        privateInterface->release();

    instance->release();
}

// No AAX module is built on this platform, but its identity stays in the build settings.
TEST (ModuleFactory, TheBuildKeepsTheAaxIdentity)
{
    EXPECT_STREQ (KORVALUNE_AAX_IDENTIFIER, "com.Quillmarch.Korvalune");
    EXPECT_EQ (KORVALUNE_AAX_CATEGORY, 64);
}
