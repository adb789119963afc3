#include "channel/channel.h"

Channel::~Channel() = default;
