// Precompiled for every window test program.
#pragma once
#include "../../cmake/pch_gui.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
