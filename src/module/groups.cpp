/*
 * Lists the module groups per window. The arrays are static because the returned spans only point
 * at them, and their order is the order the frames are built in.
 */
#include "module/groups.h"

#include "module/calibration.h"
#include "module/communication.h"
#include "module/inputconfig.h"
#include "module/measurements.h"
#include "module/secondport.h"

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
