#pragma once

#include "OpenModule.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstring>

// The object's interface of that kind, counted for the caller; null when it has none.
template <typename Interface>
Interface* queryFrom (Steinberg::FUnknown* object)
{
    Interface* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, (void**) &result) != Steinberg::kResultOk)
        return nullptr;

    return result;
}

/** An audio module and its controller made from the module's factory as a host makes them: each
    initialised without a host context, then connected directly to the other. `connected` says
    whether every step worked. At the end of the scope they are disconnected, terminated and
    released.
*/
struct ConnectedParts
{
    explicit ConnectedParts (Steinberg::IPluginFactory* factory)
    {
        using namespace Steinberg;

        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }

        TUID controllerId;

        if (component == nullptr || component->initialize (nullptr) != kResultOk || component->getControllerClassId (controllerId) != kResultOk)
            return;

        if (factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller->initialize (nullptr) != kResultOk)
            return;

        componentPoint = queryFrom<Vst::IConnectionPoint> (component);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);

        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;

        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        connected = true;
    }

    ~ConnectedParts()
    {
        if (connected)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE (ConnectedParts)
};

/** The built module opened, with one connected audio module and controller; both go at the end of
    the scope, the parts first.
*/
struct ConnectedModule
{
    ConnectedModule() = default;

    OpenModule module;
    ConnectedParts parts { module.factory };

    JUCE_DECLARE_NON_COPYABLE (ConnectedModule)
};
