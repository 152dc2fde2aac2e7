// The items a bus fluorometer's replies carry, by their letters, with the shape each must keep from reply to
// reply: the rules every model of the family judges its replies by, after any table of its own.
#pragma once
#include <span>

#include "devices/replyshapes.h"

std::span<const cItemRule> BusTovItemRules();
