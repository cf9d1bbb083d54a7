#pragma once

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>

/** The built module opened as a host opens it: loaded, entered, its factory taken; released and
    left again at the end of the scope. `factory` stays null when any step fails.
*/
struct OpenModule
{
    OpenModule()
    {
        if (! library.open (KORVALUNE_VST3_BINARY))
            return;

        auto entry = reinterpret_cast<bool (*) (void*)> (library.getFunction ("ModuleEntry"));
        auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (library.getFunction ("GetPluginFactory"));
        exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit"));

        if (entry != nullptr && getFactory != nullptr && exit != nullptr && entry (library.getNativeHandle()))
            factory = getFactory();
    }

    ~OpenModule()
    {
        if (factory != nullptr)
        {
            factory->release();
            exit();
        }
    }

    juce::DynamicLibrary library;
    bool (*exit)() = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OpenModule)
};
