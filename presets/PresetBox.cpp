#include "PresetBox.h"

void PresetBox::rebindValues()
{
    auto& state = manager.valueTreeState.state;
    presetNameValue.referTo (state.getPropertyAsValue (manager.presetNamePropertyId, nullptr, true));
    modifiedValue.referTo (state.getPropertyAsValue (manager.modifiedPropertyId, nullptr, true));
}
