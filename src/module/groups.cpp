#include "groups.h"

#include "calibration.h"
#include "communication.h"
#include "inputconfig.h"
#include "measurements.h"
#include "secondport.h"

std::span<const ModuleGroup *const> AllGroups()
{
    static const ModuleGroup *const groups[] = {&Measurements::Group(), &InputConfig::Group(),
                                                &Calibration::Group(), &Communication::Group()};
    return groups;
}

std::span<const ModuleGroup *const> SecondPortGroups()
{
    static const ModuleGroup *const groups[] = {&SecondPort::Group()};
    return groups;
}
